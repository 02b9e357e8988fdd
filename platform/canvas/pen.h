#pragma once
// Pens as the scenes describe them: a Windows pen style number, a width in pixels and a colour.
#include <cstdint>

#include "platform/canvas/colour.h"

namespace skenvara {

// The Windows pen style numbers, which the scenes store as they are.
enum class PenStyle : int {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Null = 5,
};

struct Pen {
    PenStyle style = PenStyle::Solid;
    // 0 and 1 both mean the one-pixel (cosmetic) pen; a negative width is taken as 1.
    int width = 1;
    ColorRef colour = 0;

    bool operator==(const Pen&) const = default;
};

// The on/off sequence of a one-pixel styled pen, one bit per pixel along the line (bit 0 first), repeated
// every `period` pixels: dash 18 on 6 off, dot 3/3, dash-dot 9/6/3/6, dash-dot-dot 9/3/3/3/3/3. Solid (and
// any style a wider pen turns into) is all on.
struct PenPattern {
    uint32_t bits;
    int period;

    constexpr bool On(int64_t position) const { return (bits >> (position % period)) & 1u; }
};

PenPattern PatternOf(PenStyle style);

}  // namespace skenvara
