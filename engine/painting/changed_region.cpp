#include "engine/painting/changed_region.h"

#include <algorithm>
#include <limits>

namespace skenvara {

namespace {

int64_t AreaOf(const Rect& r) {
    return r.IsEmpty() ? 0 : int64_t{r.Width()} * r.Height();
}

Rect Bounds(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The pixels that one box around both adds to the two (which do not overlap).
int64_t Waste(const Rect& a, const Rect& b) {
    return AreaOf(Bounds(a, b)) - AreaOf(a) - AreaOf(b);
}

// Overlapping rectangles always become one, so that no pixel is presented twice; apart, only when the
// box around both adds nothing (they touch along a whole side).
bool ShouldMerge(const Rect& a, const Rect& b) {
    return !a.Intersect(b).IsEmpty() || Waste(a, b) <= 0;
}

}  // namespace

void ChangedRegion::Add(const Rect& r) {
    if (r.IsEmpty()) return;
    Rect pending = r;
    for (;;) {
        // A merged box may reach rectangles that the smaller one did not: look again until none does.
        const auto it = std::find_if(rects_.begin(), rects_.begin() + count_,
                                     [&](const Rect& e) { return ShouldMerge(e, pending); });
        if (it != rects_.begin() + count_) {
            pending = Bounds(*it, pending);
            Remove(static_cast<size_t>(it - rects_.begin()));
            continue;
        }
        if (count_ < kMaxRects) {
            rects_[count_++] = pending;
            return;
        }
        // Full: of all the rectangles and the new one, the two whose box adds the fewest pixels become one.
        int64_t best = std::numeric_limits<int64_t>::max();
        size_t bi = 0, bj = kMaxRects;  // bj == kMaxRects: the new one
        for (size_t i = 0; i < count_; ++i) {
            for (size_t j = i + 1; j <= count_; ++j) {
                const int64_t waste = Waste(rects_[i], j == count_ ? pending : rects_[j]);
                if (waste < best) {
                    best = waste;
                    bi = i;
                    bj = j == count_ ? kMaxRects : j;
                }
            }
        }
        if (bj == kMaxRects) {
            pending = Bounds(rects_[bi], pending);
            Remove(bi);
        } else {
            const Rect merged = Bounds(rects_[bi], rects_[bj]);
            Remove(std::max(bi, bj));
            Remove(std::min(bi, bj));
            rects_[count_++] = pending;
            pending = merged;
        }
    }
}

int64_t ChangedRegion::Area() const {
    int64_t area = 0;
    for (size_t i = 0; i < count_; ++i) area += AreaOf(rects_[i]);
    return area;
}

}  // namespace skenvara
