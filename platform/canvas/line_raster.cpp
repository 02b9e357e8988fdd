/*
 * Rasterises lines for DeviceContext::LineTo. DrawThinLine follows Bresenham's stepping in exact
 * integer arithmetic, widened to 128 bits. It first solves for the range of steps whose pixels
 * fall inside the clip, so only visible steps are walked. DrawWideLine scans the clip rows the
 * line can reach and, on each row, takes the span of pixel positions within the radius of the
 * segment. That span is the union of the two end discs and the straight band between them,
 * computed in double. Both write straight into the surface rows and return the bounding box of
 * what they wrote.
 */
#include "platform/canvas/line_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skenvara::canvas_detail {

namespace {

using Wide = __int128;

// C++ division truncates toward zero, so a negative inexact quotient is lowered by one:
// FloorDiv(-7, 2) is -4, not -3.
Wide FloorDiv(Wide a, Wide b) {  // b > 0
    Wide q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
Wide CeilDiv(Wide a, Wide b) {
    return -FloorDiv(-a, b);
}

}  // namespace

Rect DrawThinLine(Surface& surface, const Rect& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                  PenPattern pattern, Pixel colour, std::optional<Pixel> gap) {
    if (clip.IsEmpty()) return {};
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    // A zero-length line has only its excluded end point, so nothing is drawn.
    if (adx == 0 && ady == 0) return {};

    // Work along the major axis a and the minor axis b.
    const bool x_major = adx >= ady;
    const int64_t a0 = x_major ? x0 : y0;
    const int64_t b0 = x_major ? y0 : x0;
    const int64_t sa = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int64_t sb = (x_major ? dy : dx) < 0 ? -1 : 1;
    const int64_t n = x_major ? adx : ady;
    const int64_t d = x_major ? ady : adx;
    const int64_t a_min = x_major ? clip.left : clip.top;
    const int64_t a_max = (x_major ? clip.right : clip.bottom) - 1;
    const int64_t b_min = x_major ? clip.top : clip.left;
    const int64_t b_max = (x_major ? clip.bottom : clip.right) - 1;

    // Steps k = 0 .. n - 1 whose major coordinate a0 + sa * k lies inside the clip.
    Wide k_lo = 0;
    // With the end point excluded, steps run from 0 to n - 1, where n is the major-axis length.
    Wide k_hi = n - 1;
    if (sa > 0) {
        k_lo = std::max<Wide>(k_lo, a_min - a0);
        k_hi = std::min<Wide>(k_hi, a_max - a0);
    } else {
        k_lo = std::max<Wide>(k_lo, a0 - a_max);
        k_hi = std::min<Wide>(k_hi, a0 - a_min);
    }
    // The minor offset m(k) = floor((2 k d + n) / 2n) never decreases; keep the steps where b0 + sb * m(k)
    // lies inside the clip, that is t_lo <= m(k) <= t_hi.
    const Wide t_lo = sb > 0 ? Wide{b_min} - b0 : Wide{b0} - b_max;
    // t_lo and t_hi are the allowed minor offsets m, measured away from b0 in the direction sb.
    const Wide t_hi = sb > 0 ? Wide{b_max} - b0 : Wide{b0} - b_min;
    // With d == 0 the minor offset is always 0, so the line is either fully inside the minor range
    // or fully outside it.
    if (d == 0) {
        if (t_lo > 0 || t_hi < 0) return {};
    } else {
        // m(k) >= t_lo holds exactly when k >= (2 t_lo n - n) / 2d, and m(k) <= t_hi when k < (2
        // (t_hi + 1) n - n) / 2d, hence the ceilings and the - 1. Example: n = 4, d = 1, t_lo = 1
        // gives k >= 2, and m(2) = floor(8 / 8) = 1. The products need 128 bits.
        k_lo = std::max(k_lo, CeilDiv(2 * t_lo * n - n, Wide{2} * d));
        k_hi = std::min(k_hi, CeilDiv(2 * (t_hi + 1) * n - n, Wide{2} * d) - 1);
    }
    if (k_lo > k_hi) return {};

    const int64_t two_n = 2 * n;
    const int64_t two_d = 2 * d;
    // Starts the incremental form at step k_lo: m is the quotient and rem the remainder of (2 k_lo
    // d + n) / 2n. Each step adds 2d, and since d <= n at most one carry into m can happen.
    const Wide start = 2 * k_lo * d + n;
    int64_t m = static_cast<int64_t>(start / two_n);
    int64_t rem = static_cast<int64_t>(start % two_n);
    const int64_t first = static_cast<int64_t>(k_lo);
    const int64_t last = static_cast<int64_t>(k_hi);
    const ptrdiff_t stride = surface.stride();
    const Pixel gap_colour = gap.value_or(0);
    const bool draw_gaps = gap.has_value();

    int64_t first_b = 0;
    int64_t b = 0;
    for (int64_t k = first; k <= last; ++k) {
        const int64_t a = a0 + sa * k;
        b = b0 + sb * m;
        // m never decreases, so the first and the last drawn pixels bound the minor axis for the
        // returned box.
        if (k == first) first_b = b;
        const int64_t x = x_major ? a : b;
        const int64_t y = x_major ? b : a;
        // The clip lies inside the surface, so x and y here are valid pixel indices.
        Pixel* p = surface.data() + y * stride + x;
        // The pattern is indexed by the step from the line's start, not from the first visible
        // step, so clipping does not shift the dashes.
        if (pattern.On(k)) {
            *p = colour;
        } else if (draw_gaps) {
            *p = gap_colour;
        }
        rem += two_d;
        if (rem >= two_n) {
            rem -= two_n;
            ++m;
        }
    }

    const int64_t a_first = a0 + sa * first;
    const int64_t a_last = a0 + sa * last;
    const auto lo_a = static_cast<int>(std::min(a_first, a_last));
    const auto hi_a = static_cast<int>(std::max(a_first, a_last)) + 1;
    // After the loop, b still holds the minor coordinate of the last drawn pixel.
    const auto lo_b = static_cast<int>(std::min(first_b, b));
    const auto hi_b = static_cast<int>(std::max(first_b, b)) + 1;
    return x_major ? Rect{lo_a, lo_b, hi_a, hi_b} : Rect{lo_b, lo_a, hi_b, hi_a};
}

namespace {

// Narrows [lo, hi] to the u that satisfy low <= coef * u <= high.
void Constrain(double coef, double low, double high, double& lo, double& hi) {
    if (coef > 0) {
        lo = std::max(lo, low / coef);
        hi = std::min(hi, high / coef);
    } else if (coef < 0) {
        lo = std::max(lo, high / coef);
        hi = std::min(hi, low / coef);
    } else if (low > 0 || high < 0) {
        // A zero coefficient with 0 outside [low, high] leaves no u, so an empty interval is set.
        lo = 1;
        hi = 0;
    }
}

// Grows [lo, hi] by the row's intersection with the disc of radius r around (cx, cy).
void AddDisc(double cx, double cy, double r, double py, double& lo, double& hi) {
    const double ey = py - cy;
    const double q = r * r - ey * ey;
    if (q < 0) return;
    const double half = std::sqrt(q);
    lo = std::min(lo, cx - half);
    hi = std::max(hi, cx + half);
}

}  // namespace

Rect DrawWideLine(Surface& surface, const Rect& clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                  int width, Pixel colour) {
    if (clip.IsEmpty() || width < 1) return {};
    const double r = width / 2.0;
    // An odd width centres the segment on pixel positions; an even width moves it by half a pixel,
    // onto pixel corners.
    const double shift = width % 2 == 0 ? 0.5 : 0.0;
    const double ax = static_cast<double>(x0) + shift;
    const double ay = static_cast<double>(y0) + shift;
    const double bx = static_cast<double>(x1) + shift;
    const double by = static_cast<double>(y1) + shift;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double reach = r * std::sqrt(len2);
    constexpr double kSlack = 1e-9;  // counts a pixel exactly on the edge as inside

    // Only rows within r of the segment's vertical span, cut to the clip, can hold pixels.
    const double top = std::max<double>(clip.top, std::ceil(std::min(ay, by) - r - kSlack));
    const double bottom = std::min<double>(clip.bottom - 1, std::floor(std::max(ay, by) + r + kSlack));
    if (top > bottom) return {};
    const int row_first = static_cast<int>(top);
    const int row_last = static_cast<int>(bottom);

    // Left and right start inverted, so the first row drawn replaces them; top and bottom span
    // every scanned row.
    Rect touched{clip.right, row_first, clip.left, row_last + 1};
    bool any = false;
    for (int py = row_first; py <= row_last; ++py) {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        AddDisc(ax, ay, r, py, lo, hi);
        AddDisc(bx, by, r, py, lo, hi);
        if (len2 > 0) {
            // The straight part: 0 <= (P - A).(B - A) <= |B - A|^2 and |(P - A) x (B - A)| <= r |B - A|,
            // with u = px - ax the only unknown on this row.
            const double ey = py - ay;
            double u_lo = -std::numeric_limits<double>::infinity();
            double u_hi = std::numeric_limits<double>::infinity();
            // Stays between the perpendiculars at A and B: u dx lies in [-ey dy, len2 - ey dy].
            Constrain(dx, -ey * dy, len2 - ey * dy, u_lo, u_hi);
            // Stays within r of the line: |u dy - ey dx| <= r |B - A|.
            Constrain(dy, ey * dx - reach, ey * dx + reach, u_lo, u_hi);
            if (u_lo <= u_hi) {
                // Discs and band together form a convex shape, so one span covers the row.
                lo = std::min(lo, ax + u_lo);
                hi = std::max(hi, ax + u_hi);
            }
        }
        if (lo > hi) continue;
        // Rounded inward to pixel positions, with a small slack, then cut to the clip.
        const double left = std::max<double>(clip.left, std::ceil(lo - kSlack));
        const double right = std::min<double>(clip.right - 1, std::floor(hi + kSlack));
        if (left > right) continue;
        const int xl = static_cast<int>(left);
        const int xr = static_cast<int>(right);
        std::fill(surface.row(py) + xl, surface.row(py) + xr + 1, colour);
        touched.left = std::min(touched.left, xl);
        touched.right = std::max(touched.right, xr + 1);
        any = true;
    }
    // Empty when no row got a span inside the clip.
    return any ? touched : Rect{};
}

}  // namespace skenvara::canvas_detail
