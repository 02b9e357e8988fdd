#pragma once
// Font sizes as users read them, in points, for the pixel heights that fonts are stored with: 72 points
// to the screen's 96 pixels an inch, rounded to the nearest, halves away from zero (as the wizard's
// "Font size:" line rounds). The font chooser and the wizard show the same number for one font.

namespace skenvara {

constexpr int PointsFromPixels(int pixels) {
    return (pixels * 3 + (pixels >= 0 ? 2 : -2)) / 4;
}

constexpr int PixelsFromPoints(int points) {
    return (points * 4 + (points >= 0 ? 1 : -1)) / 3;
}

static_assert(PointsFromPixels(40) == 30 && PointsFromPixels(2) == 2 && PointsFromPixels(11) == 8);
static_assert(PixelsFromPoints(30) == 40 && PixelsFromPoints(8) == 11 && PixelsFromPoints(10) == 13);

}  // namespace skenvara
