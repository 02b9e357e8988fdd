#pragma once
// Numbers stored least significant byte first, as the file formats of the Windows programs keep them.
#include <cstdint>

namespace skenvara {

// The 32-bit number in the four bytes at `p`.
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace skenvara
