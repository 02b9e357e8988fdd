#pragma once
// Small Flash movies for the tests: a frame of a given size, a background colour and a number of empty
// frames at a frame rate, stored or compressed as a movie file may come.
#include <cstdint>

#include "platform/byte_buffer.h"

namespace skenvara::test {

enum class SwfPacking { Stored, Zlib, Lzma };

struct SwfSpec {
    int width = 320;   // pixels
    int height = 240;  // pixels
    int frame_rate = 10;
    int frames = 10;
    uint32_t background = 0x00FF00;  // 0xRRGGBB
    SwfPacking packing = SwfPacking::Stored;
    // LZMA only: the dictionary size that the header declares (0: the encoder's own). A player decodes
    // with whatever dictionary the data needs; a reader with a memory bound refuses a large one.
    uint32_t lzma_dictionary = 0;
    // The frame's extents in twips as the header states them, when not width and height x 20 (up to
    // 0x7FFFFFFF: the fields then grow to the 31 bits the header allows).
    uint32_t frame_twips_x = 0;
    uint32_t frame_twips_y = 0;
};

ByteBuffer MakeSwf(const SwfSpec& spec);

}  // namespace skenvara::test
