#pragma once
// Line rasterisers behind DeviceContext::LineTo. Coordinates are device coordinates held in 64 bits (a
// viewport origin may push an int past its range); clip lies inside the surface. Each returns the
// bounding box of the pixels it may have written. Internal to the canvas library.
#include <cstdint>
#include <optional>

#include "platform/canvas/pen.h"
#include "platform/canvas/surface.h"

namespace skenvara::canvas_detail {

// A one-pixel line from (x0, y0) up to but not including (x1, y1), Bresenham: along the longer axis one
// pixel per step k = 0 .. n - 1, the shorter axis offset being k * d / n rounded to nearest (halves away
// from the start). Pixel k is drawn in `colour` when the pattern is on at k, else in `gap` when given.
// Clipping skips straight to the first visible step, so far-away end points cost nothing.
Rect DrawThinLine(Surface& surface, const Rect& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                  PenPattern pattern, Pixel colour, std::optional<Pixel> gap);

// A line of the given width (>= 2) with round ends: every pixel whose position lies within width / 2 of
// the segment. For an even width the segment runs through pixel corners (shifted by half a pixel right
// and down), so that a horizontal or vertical line covers exactly `width` rows or columns.
Rect DrawWideLine(Surface& surface, const Rect& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                  int width, Pixel colour);

}  // namespace skenvara::canvas_detail
