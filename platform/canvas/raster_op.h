#pragma once
// The raster operations that blits combine source and destination with, by their Windows numbers, which
// the scenes and windows store as they are.
#include <cstdint>

namespace skenvara {

using RasterOp = uint32_t;

constexpr RasterOp kSrcCopy = 0x00CC0020;   // destination = source
constexpr RasterOp kSrcPaint = 0x00EE0086;  // destination = destination OR source
constexpr RasterOp kSrcAnd = 0x008800C6;    // destination = destination AND source

constexpr bool IsSupportedRasterOp(RasterOp rop) {
    return rop == kSrcCopy || rop == kSrcPaint || rop == kSrcAnd;
}

}  // namespace skenvara
