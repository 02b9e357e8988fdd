#pragma once
// Whole-file reads with a size cap, and writes that replace a file only once the new bytes are safely on
// disk (a temporary name in the same folder, then rename), so that a failed save never costs the old file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_buffer.h"

namespace skenvara {

constexpr size_t kDefaultReadCap = size_t(1) << 31;  // 2 GiB

// Reads the whole file. On failure returns false with a short reason in `error` and leaves `out` empty.
bool ReadFileBytes(const std::string& path, ByteBuffer& out, std::string* error = nullptr,
                   size_t max_size = kDefaultReadCap);

// Writes `data` to a new file beside `path` and renames it over `path`. On failure the old file is
// untouched, the temporary file removed, and `error` says why.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data,
                         std::string* error = nullptr);

}  // namespace skenvara

namespace skenvara {

// A new file written under a temporary name beside its destination and renamed over it by Commit();
// destroyed without Commit() it removes the temporary file and leaves the destination as it was.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // `mode` is the new file's permission bits; -1 gives the usual ones of a new file (0666 less the
    // umask).
    bool Open(const std::string& path, std::string* error = nullptr, int mode = -1);
    bool Write(const void* data, size_t size, std::string* error = nullptr);
    // Flushes the data to disk and renames the file into place.
    bool Commit(std::string* error = nullptr);

private:
    void Abandon();
    std::string path_;
    std::string tmp_;
    int fd_ = -1;
};

}  // namespace skenvara
