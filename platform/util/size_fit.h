#pragma once
// Shrinking a picture's size to fit a box, keeping its proportions.

namespace skenvara {

struct FittedSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const FittedSize&) const = default;
};

// When the box is positive in both directions and width x height exceeds it in one of them, the largest
// size with the same proportions that touches the box (truncated); otherwise the size unchanged (it is
// never enlarged). Sizes that are not positive are returned unchanged.
FittedSize FitSizeInBox(int width, int height, int box_cx, int box_cy);

}  // namespace skenvara
