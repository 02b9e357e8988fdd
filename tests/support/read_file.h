#pragma once
// The whole of a file the tests made or a program wrote, or nothing when it cannot be read. One sized
// read: copying byte by byte through stream iterators takes seconds for the made programs' tens of
// megabytes in the sanitizer build.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace skenvara::test {

inline std::vector<uint8_t> ReadFileOrEmpty(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    if (size <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
    return bytes;
}

// The same as a string of bytes ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileOrEmpty(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace skenvara::test
