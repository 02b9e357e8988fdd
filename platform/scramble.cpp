#include "platform/scramble.h"

#include <cstring>

namespace skenvara {

void ScrambleCopy(const uint8_t* in, uint8_t* out, size_t length, size_t key_length, ScrambleMode mode) {
    const uint8_t amount = ScrambleAmount(key_length);
    const uint8_t delta = mode == ScrambleMode::Encode ? static_cast<uint8_t>(-amount) : amount;
    // Sixteen bytes to an addition, through the compiler's vector type: the build's optimisation level
    // leaves a plain byte loop unvectorised, which took pictures of megabytes at a byte a cycle.
    using Block = uint8_t __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + sizeof(Block) <= length; i += sizeof(Block)) {
        Block block;
        std::memcpy(&block, in + i, sizeof(Block));
        block += delta;
        std::memcpy(out + i, &block, sizeof(Block));
    }
    for (; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + delta);
}

void ScrambleBuffer(uint8_t* buffer, size_t length, ScrambleMode mode) {
    ScrambleCopy(buffer, buffer, length, length, mode);
}

}  // namespace skenvara
