#pragma once
// The part of a window that changed since it was last presented, as a few rectangles: a picture moving
// across a large window is presented as the strip it moved over, not as the whole window. Rectangles that
// overlap or lie close together are merged; a region that would grow past its few rectangles merges the
// two whose merge adds the fewest pixels. The region only ever grows to cover what was added.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/canvas/geometry.h"

namespace skenvara {

class ChangedRegion {
public:
    static constexpr size_t kMaxRects = 8;

    // Adds `r` (an empty rectangle adds nothing).
    void Add(const Rect& r);
    void Clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    const Rect& operator[](size_t i) const { return rects_[i]; }
    std::vector<Rect> rects() const { return std::vector<Rect>(rects_.begin(), rects_.begin() + count_); }
    // The pixels the rectangles cover (they never overlap).
    int64_t Area() const;

private:
    void Remove(size_t i) { rects_[i] = rects_[--count_]; }

    std::array<Rect, kMaxRects> rects_{};
    size_t count_ = 0;
};

}  // namespace skenvara
