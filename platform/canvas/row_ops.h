#pragma once
// Inner loops shared by the blits: one row, or a block of rows, combined with a raster operation.
// Internal to the canvas library.
#include <cstddef>
#include <cstring>

#include "platform/canvas/colour.h"
#include "platform/canvas/raster_op.h"

namespace skenvara::canvas_detail {

// Below this width a plain loop beats a call to memcpy per row (one-pixel columns are the effects'
// common unit).
constexpr int kNarrowWidth = 8;

// Four pixels at a time. Written out because at -O2 the compiler leaves the plain loop scalar.
using PixelVector = Pixel __attribute__((vector_size(16)));
constexpr int kVectorPixels = static_cast<int>(sizeof(PixelVector) / sizeof(Pixel));

// op works on single pixels and on PixelVectors alike (bitwise operators only).
template <typename Op>
inline void CombineRow(Pixel* __restrict d, const Pixel* __restrict s, int width, Op op) {
    int x = 0;
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
        PixelVector a;
        PixelVector b;
        std::memcpy(&a, d + x, sizeof a);  // unaligned loads and stores
        std::memcpy(&b, s + x, sizeof b);
        a = op(a, b);
        std::memcpy(d + x, &a, sizeof a);
    }
    for (; x < width; ++x) d[x] = op(d[x], s[x]);
}

template <typename Op>
inline void CombineBlock(Pixel* d, ptrdiff_t d_stride, const Pixel* s, ptrdiff_t s_stride, int width,
                         int height, Op op) {
    if (width == 1) {
        for (int y = 0; y < height; ++y, d += d_stride, s += s_stride) *d = op(*d, *s);
        return;
    }
    for (int y = 0; y < height; ++y, d += d_stride, s += s_stride) CombineRow(d, s, width, op);
}

// Source and destination must not overlap. rop must be supported.
inline void BlitBlock(Pixel* d, ptrdiff_t d_stride, const Pixel* s, ptrdiff_t s_stride, int width, int height,
                      RasterOp rop) {
    switch (rop) {
        case kSrcCopy:
            if (width < kNarrowWidth) {
                CombineBlock(d, d_stride, s, s_stride, width, height, [](auto, auto b) { return b; });
            } else {
                const size_t bytes = static_cast<size_t>(width) * sizeof(Pixel);
                for (int y = 0; y < height; ++y, d += d_stride, s += s_stride) std::memcpy(d, s, bytes);
            }
            break;
        case kSrcPaint:
            CombineBlock(d, d_stride, s, s_stride, width, height, [](auto a, auto b) { return a | b; });
            break;
        case kSrcAnd:
            CombineBlock(d, d_stride, s, s_stride, width, height, [](auto a, auto b) { return a & b; });
            break;
        default:
            break;
    }
}

inline void BlitRow(Pixel* d, const Pixel* s, int width, RasterOp rop) {
    BlitBlock(d, 0, s, 0, width, 1, rop);
}

}  // namespace skenvara::canvas_detail
