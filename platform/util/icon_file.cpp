/*
 * Decides whether a file is an icon or cursor file and parses the image directory at its start.
 * IsIconOrCursorFile opens the path and hands the descriptor to CheckDirectory, which accepts only
 * a regular file. CheckDirectory reads the 6-byte header, takes the image count from it and then
 * reads exactly that many 16-byte records. ParseIconDirectory then validates the bytes against the
 * file's size. The file is closed whatever the outcome.
 */
#include "platform/util/icon_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "platform/imaging/byte_reader.h"

namespace skenvara {
namespace {

// Repeats pread until all `size` bytes arrive, retrying on EINTR; end of file (0) or an error
// gives false, so a short file is refused.
bool ReadAt(int fd, uint8_t* data, size_t size, off_t offset) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CheckDirectory(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::vector<uint8_t> head(kIconDirectoryHeaderBytes);
    if (!ReadAt(fd, head.data(), head.size(), 0)) return false;
    // Count as little-endian bytes 4-5; e.g. 3 images make the buffer 6 + 3*16 = 54 bytes, the
    // records read from offset 6.
    const size_t count = static_cast<size_t>(head[4] | head[5] << 8);
    head.resize(kIconDirectoryHeaderBytes + count * kIconDirectoryEntryBytes);
    if (!ReadAt(fd, head.data() + kIconDirectoryHeaderBytes, head.size() - kIconDirectoryHeaderBytes,
                kIconDirectoryHeaderBytes))
        return false;
    // The real file size lets the parser refuse images that point past the end.
    return ParseIconDirectory(head, static_cast<uint64_t>(st.st_size)).has_value();
}

}  // namespace

std::optional<IconDirectory> ParseIconDirectory(std::span<const uint8_t> head, uint64_t file_size) {
    imaging_detail::ByteReader r(head);
    // Header: reserved 0, type 1 (icon) or 2 (cursor), image count; then 16 bytes per image, the last
    // eight of them the image's byte count and offset.
    const uint16_t reserved = r.U16();
    IconDirectory dir;
    dir.type = r.U16();
    const uint16_t count = r.U16();
    // Any header read past `head` sets the reader's failed flag, checked once here after all three
    // fields.
    if (r.failed() || reserved != 0 || (dir.type != kIconDirectoryIcon && dir.type != kIconDirectoryCursor) ||
        count == 0)
        return std::nullopt;
    // Computed in 64 bits; e.g. 2 images end the table at 6 + 32 = 38, so every image offset must
    // be at least 38.
    const uint64_t table_end = kIconDirectoryHeaderBytes + uint64_t(count) * kIconDirectoryEntryBytes;
    dir.entries.resize(count);
    for (IconDirectoryEntry& e : dir.entries) {
        e.width = r.U8(), e.height = r.U8(), e.colour_count = r.U8(), e.reserved = r.U8();
        e.planes = r.U16(), e.bit_count = r.U16();
        e.bytes = r.U32(), e.offset = r.U32();
        // `bytes` is compared with `file_size - offset` only after `offset <= file_size` holds, so
        // the subtraction cannot wrap; the first bad record refuses the whole directory.
        if (r.failed() || e.bytes == 0 || e.offset < table_end || e.offset > file_size ||
            e.bytes > file_size - e.offset)
            return std::nullopt;
    }
    return dir;
}

bool IsIconOrCursorFile(const std::string& path) {
    // O_NONBLOCK: a FIFO or device under a picture's name must not hang the caller; only regular files pass.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool ok = CheckDirectory(fd);
    ::close(fd);
    return ok;
}

}  // namespace skenvara
