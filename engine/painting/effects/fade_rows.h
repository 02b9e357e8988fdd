#pragma once
// The inner loops of the fades, one row of pixels at a time. A frame of a fade touches every pixel of
// the item, so these run at memory speed or not at all: each comes as a portable vector loop and, on
// x86-64 processors with AVX2, as a loop on its saturating byte operations.
#include <vector>

#include "platform/canvas/colour.h"

namespace skenvara::fade_rows {

struct Kernels {
    const char* name;
    // d = s with each colour byte v made (v x level) / 256, rounded down; the top byte opaque.
    void (*scale)(Pixel* d, const Pixel* s, int width, unsigned level);
    // Moves every byte of d one step toward the byte of n at the same place (none when equal).
    void (*step)(Pixel* d, const Pixel* n, int width);
};

// The fastest kernels this processor runs.
const Kernels& Best();
// Every set of kernels this processor runs, the portable ones last: tests hold them to the same pixels.
std::vector<Kernels> Available();

// The largest difference between a byte of a and the byte of b at the same place; 0 when width <= 0.
int RowDistance(const Pixel* a, const Pixel* b, int width);

}  // namespace skenvara::fade_rows
