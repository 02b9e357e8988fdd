#include "platform/scramble.h"

namespace skenvara {

void ScrambleCopy(const uint8_t* in, uint8_t* out, size_t length, size_t key_length, ScrambleMode mode) {
    const uint8_t amount = ScrambleAmount(key_length);
    const uint8_t delta = mode == ScrambleMode::Encode ? static_cast<uint8_t>(-amount) : amount;
    // A plain byte loop: the compiler vectorises it, which keeps large image blocks near memory speed.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(in[i] + delta);
}

void ScrambleBuffer(uint8_t* buffer, size_t length, ScrambleMode mode) {
    ScrambleCopy(buffer, buffer, length, length, mode);
}

}  // namespace skenvara
