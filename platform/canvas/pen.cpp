/*
 * Turns a pen style into the repeating on/off bit pattern that a one-pixel line is drawn with.
 * Every pattern is built at compile time from run lengths.
 */
#include "platform/canvas/pen.h"

#include <initializer_list>

namespace skenvara {

namespace {

// Builds the bit mask from run lengths that alternate on, off, on, ...
constexpr PenPattern FromRuns(std::initializer_list<int> runs) {
    // Bit i stands for pixel i of the period, and the runs add up to the period, so the total must
    // stay within 32 for the shift. For example, {3, 3} gives bits 0b000111 and period 6.
    uint32_t bits = 0;
    int position = 0;
    bool on = true;
    for (int run : runs) {
        for (int i = 0; i < run; ++i, ++position) {
            if (on) bits |= 1u << position;
        }
        on = !on;
    }
    return PenPattern{bits, position};
}

constexpr PenPattern kSolid{1u, 1};
constexpr PenPattern kDash = FromRuns({18, 6});
constexpr PenPattern kDot = FromRuns({3, 3});
constexpr PenPattern kDashDot = FromRuns({9, 6, 3, 6});
constexpr PenPattern kDashDotDot = FromRuns({9, 3, 3, 3, 3, 3});

static_assert(kDash.period == 24 && kDashDot.period == 24 && kDashDotDot.period == 24 && kDot.period == 6);

}  // namespace

PenPattern PatternOf(PenStyle style) {
    switch (style) {
        case PenStyle::Dash:
            return kDash;
        case PenStyle::Dot:
            return kDot;
        case PenStyle::DashDot:
            return kDashDot;
        case PenStyle::DashDotDot:
            return kDashDotDot;
        default:
            // Solid, Null and any other style number all get the one-bit pattern that is always
            // on.
            return kSolid;
    }
}

}  // namespace skenvara
