#pragma once
// A file mapped read-only: only the pages that are read are loaded, so that finding the payload of a
// large program costs a few pages, not a copy of the program.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace skenvara {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace skenvara
