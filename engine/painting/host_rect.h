#pragma once
// Where a page, a Flash movie or a video goes on the player's window. The scene gives any 32-bit numbers
// for these places and sizes; the sums are taken in 64 bits and the result is kept near the window, so
// that a host is never asked for a surface larger than a few windows and no later sum on the rectangle
// can overflow. A place that a real scene gives (inside the window, or partly beyond its edge) is kept
// as it is.
#include <cstdint>

#include "engine/base/environment.h"
#include "platform/canvas/geometry.h"

namespace skenvara {

class PlayerWindow;

// The rectangle of `width` x `height` at (`left`, `top`), each edge kept within one window's width (or
// height) beyond the window of `window` size: at most three windows across. A negative size counts as 0,
// so the rectangle is then empty.
Rect HostRect(int64_t left, int64_t top, int64_t width, int64_t height, Size window);

// `rect` no longer than the window on either side: a side longer than the window's is cut to the part that
// lies in the window, where it can never be seen whole anyway. A host is a surface of its own size, and a
// Flash movie of a few bytes may claim a frame of millions of pixels. A side that fits the window is kept,
// also where it reaches beyond the window's edge.
Rect NoLargerThanWindow(const Rect& rect, Size window);

// The top left corner of a picture shown at its own size (a video). A corner beyond the window's far edge
// moves to that edge, and one further before the near edge than the largest picture reaches moves to
// there: what shows is the same, and the picture's far edge is a sum that fits.
Point HostPosition(int64_t x, int64_t y, Size window);

// The size of the window that `window` plays on (its back buffer's, fixed for its life).
Size AreaOf(PlayerWindow& window);

}  // namespace skenvara
