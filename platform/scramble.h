#pragma once
// The length-keyed reversible byte transformation that scene archives apply to the characters of strings,
// to fonts and to byte blocks of commands. Every program that reads or writes archives uses these
// constants; changing them makes every existing project unreadable.
#include <cstddef>
#include <cstdint>

namespace skenvara {

enum class ScrambleMode { Encode = 0, Decode = 1 };

// The amount added on decoding (and subtracted on encoding) for a buffer of `length` bytes.
constexpr uint8_t ScrambleAmount(size_t length) {
    return static_cast<uint8_t>(length % 13 + 7);
}

// Transforms `length` bytes in place.
void ScrambleBuffer(uint8_t* buffer, size_t length, ScrambleMode mode);

// Writes the transformed bytes of `in` to `out` (which may equal `in`), leaving the source as it was
// when they differ; `key_length` is the length that keys the amount.
void ScrambleCopy(const uint8_t* in, uint8_t* out, size_t length, size_t key_length, ScrambleMode mode);

}  // namespace skenvara
