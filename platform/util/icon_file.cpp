#include "platform/util/icon_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace skenvara {
namespace {

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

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
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Header: reserved 0, type 1 (icon) or 2 (cursor), image count; then 16 bytes per image, the last
    // eight of them the image's byte count and offset.
    uint8_t header[6];
    if (!ReadAt(fd, header, sizeof header, 0) || U16(header) != 0 ||
        (U16(header + 2) != 1 && U16(header + 2) != 2) || U16(header + 4) == 0)
        return false;
    const size_t count = U16(header + 4);
    std::vector<uint8_t> entries(count * 16);
    if (!ReadAt(fd, entries.data(), entries.size(), sizeof header)) return false;
    const uint64_t table_end = sizeof header + entries.size();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries.data() + i * 16;
        uint64_t bytes = U32(entry + 8);
        uint64_t offset = U32(entry + 12);
        if (bytes == 0 || offset < table_end || offset + bytes > size) return false;
    }
    return true;
}

}  // namespace

bool IsIconOrCursorFile(const std::string& path) {
    // O_NONBLOCK: a FIFO or device under a picture's name must not hang the caller; only regular files pass.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool ok = CheckDirectory(fd);
    ::close(fd);
    return ok;
}

}  // namespace skenvara
