#include "platform/imaging/icon_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/file_io.h"
#include "platform/imaging/byte_reader.h"

namespace skenvara {
namespace {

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
    const size_t count = static_cast<size_t>(head[4] | head[5] << 8);
    head.resize(kIconDirectoryHeaderBytes + count * kIconDirectoryEntryBytes);
    if (!ReadAt(fd, head.data() + kIconDirectoryHeaderBytes, head.size() - kIconDirectoryHeaderBytes,
                kIconDirectoryHeaderBytes))
        return false;
    return ParseIconDirectory(head, static_cast<uint64_t>(st.st_size)).has_value();
}

constexpr uint32_t kBitmapInfoHeaderBytes = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Corrects `entry` from the bitmap header at the start of `image`; false when the header does not fit
// the image or names a size no icon has. PNG images carry no such header and keep their entry.
bool CorrectFromHeader(std::span<const uint8_t> image, IconDirectoryEntry& entry) {
    if (image.size() >= sizeof kPngSignature && std::memcmp(image.data(), kPngSignature, 8) == 0) return true;
    imaging_detail::ByteReader r(image);
    const uint32_t header_bytes = r.U32();
    const int32_t width = r.I32();
    const int32_t height = r.I32();  // the colour image above the mask: twice the icon's height
    const uint16_t planes = r.U16();
    const uint16_t bit_count = r.U16();
    if (r.failed() || header_bytes < kBitmapInfoHeaderBytes || header_bytes > image.size() || width < 1 ||
        width > 256 || height < 2 || height > 512)
        return false;
    // An icon of 256 pixels is written 0 in the directory's byte, as the format has it.
    entry.width = static_cast<uint8_t>(width);
    entry.height = static_cast<uint8_t>(height / 2);
    entry.planes = planes;
    entry.bit_count = bit_count;
    return true;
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
    if (r.failed() || reserved != 0 || (dir.type != kIconDirectoryIcon && dir.type != kIconDirectoryCursor) ||
        count == 0)
        return std::nullopt;
    const uint64_t table_end = kIconDirectoryHeaderBytes + uint64_t(count) * kIconDirectoryEntryBytes;
    dir.entries.resize(count);
    for (IconDirectoryEntry& e : dir.entries) {
        e.width = r.U8(), e.height = r.U8(), e.colour_count = r.U8(), e.reserved = r.U8();
        e.planes = r.U16(), e.bit_count = r.U16();
        e.bytes = r.U32(), e.offset = r.U32();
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

bool CIconFile::Load(const std::string& path) {
    ByteBuffer bytes;
    if (!ReadFileBytes(path, bytes, nullptr, kIconFileCap)) {
        bytes_.clear();
        entries_.clear();
        return false;
    }
    return LoadFromBytes(std::move(bytes));
}

bool CIconFile::LoadFromBytes(ByteBuffer bytes) {
    bytes_.clear();
    entries_.clear();
    auto dir = ParseIconDirectory(bytes, bytes.size());
    if (!dir || dir->type != kIconDirectoryIcon) return false;
    for (IconDirectoryEntry& entry : dir->entries) {
        if (!CorrectFromHeader(std::span<const uint8_t>(bytes).subspan(entry.offset, entry.bytes), entry))
            return false;
    }
    bytes_ = std::move(bytes);
    entries_ = std::move(dir->entries);
    return true;
}

int CIconFile::Find(int side) const {
    for (int i = 0; i < image_count(); ++i) {
        const IconDirectoryEntry& e = entries_[i];
        if (e.width == side && e.height == side && e.colour_count == 16) return i;
    }
    return -1;
}

int64_t CIconFile::GetImageSize(int index) const {
    return Valid(index) ? int64_t(entries_[index].bytes) : -1;
}

int64_t CIconFile::GetImageOffset(int index) const {
    return Valid(index) ? int64_t(entries_[index].offset) : -1;
}

IconDimensions CIconFile::GetImageDimensions(int index) const {
    if (!Valid(index)) return {};
    return {entries_[index].width, entries_[index].height};
}

int CIconFile::GetColourCount(int index) const {
    return Valid(index) ? entries_[index].colour_count : -1;
}

std::span<const uint8_t> CIconFile::image_bytes(int index) const {
    if (!Valid(index)) return {};
    return std::span<const uint8_t>(bytes_).subspan(entries_[index].offset, entries_[index].bytes);
}

}  // namespace skenvara
