/*
 * Clamps the places and sizes a scene gives into rectangles and points near the window, and reads
 * the window's size from its back buffer. HostRect takes edge sums in 64 bits before Near clamps
 * each edge; NoLargerThanWindow then cuts only the sides longer than the window.
 */
#include "engine/painting/host_rect.h"

#include <algorithm>
#include <cstdint>

#include "engine/painting/player_window.h"
#include "platform/canvas/surface.h"

namespace skenvara {

namespace {
// Keeps `v` within one `extent` beyond either end of [0, extent].
int Near(int64_t v, int extent) {
    const int64_t reach = std::max(extent, 0);
    // The edge stays between one window before the near edge and one beyond the far edge: with
    // extent 800, -5000 becomes -800 and 3000 becomes 1600. The INT32_MAX bound keeps the cast to
    // int exact.
    return static_cast<int>(std::clamp<int64_t>(v, -reach, std::min<int64_t>(2 * reach, INT32_MAX)));
}
}  // namespace

Rect HostRect(int64_t left, int64_t top, int64_t width, int64_t height, Size window) {
    const int64_t right = left + std::max<int64_t>(width, 0);
    const int64_t bottom = top + std::max<int64_t>(height, 0);
    return Rect{Near(left, window.cx), Near(top, window.cy), Near(right, window.cx), Near(bottom, window.cy)};
}

Rect NoLargerThanWindow(const Rect& rect, Size window) {
    // The part of [first, last) within [0, extent), empty at the nearer end when there is none.
    auto cut = [](int& first, int& last, int extent) {
        first = std::clamp(first, 0, std::max(extent, 0));
        // Clamping last from first keeps the span from inverting: with extent 800, [-100, 2000)
        // becomes [0, 800), and [900, 2000) becomes the empty [800, 800).
        last = std::clamp(last, first, std::max(extent, first));
    };
    Rect out = rect;
    if (rect.Width() > window.cx) cut(out.left, out.right, window.cx);
    if (rect.Height() > window.cy) cut(out.top, out.bottom, window.cy);
    return out;
}

Point HostPosition(int64_t x, int64_t y, Size window) {
    constexpr int64_t kFar = Surface::kMaxDimension;
    return Point{static_cast<int>(std::clamp<int64_t>(x, -kFar, std::max(window.cx, 0))),
                 static_cast<int>(std::clamp<int64_t>(y, -kFar, std::max(window.cy, 0)))};
}

Size AreaOf(PlayerWindow& window) {
    const Surface& buffer = window.BackBuffer();
    return Size{buffer.width(), buffer.height()};
}

}  // namespace skenvara
