#pragma once
// Scaling behind DeviceContext::StretchBlt. Internal to the canvas library.
#include <cstdint>

#include "platform/canvas/raster_op.h"
#include "platform/canvas/surface.h"

namespace skenvara {

enum class StretchMode {
    // Each destination pixel takes the source pixel under its centre.
    Nearest,
    // Area average where an axis shrinks, linear interpolation where it grows (thumbnails, previews).
    Smooth,
};

namespace canvas_detail {

// Maps the source rectangle (sx, sy, sw, sh) onto the destination rectangle (x, y, w, h), in device
// coordinates, combining with rop inside clip (which lies inside dst). Destination pixels whose centre
// falls on a source position outside the source surface are left alone. Returns what may have changed.
Rect StretchPixels(Surface& dst, const Rect& clip, int64_t x, int64_t y, int64_t w, int64_t h,
                   const Surface& src, int64_t sx, int64_t sy, int64_t sw, int64_t sh, RasterOp rop,
                   StretchMode mode);

}  // namespace canvas_detail

}  // namespace skenvara
