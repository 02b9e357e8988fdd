#pragma once
// Helpers shared by the canvas tests.
#include <cstdio>
#include <string>

#include "platform/canvas/surface.h"

namespace skenvara::testing {

// Every pixel different: red channel `tag`, green y, blue x.
inline Surface Numbered(int width, int height, uint8_t tag) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            s.at(x, y) = MakePixel(tag, static_cast<uint8_t>(y), static_cast<uint8_t>(x));
    }
    return s;
}

// The first differing pixel, or "" when both are equal.
inline std::string FirstDifference(const Surface& a, const Surface& b) {
    if (a.width() != b.width() || a.height() != b.height()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.at(x, y) != b.at(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "at (%d, %d): %08X vs %08X", x, y, a.at(x, y), b.at(x, y));
                return text;
            }
        }
    }
    return "";
}

}  // namespace skenvara::testing
