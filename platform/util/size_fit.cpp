#include "platform/util/size_fit.h"

#include <cstdint>

namespace skenvara {

FittedSize FitSizeInBox(int width, int height, int box_cx, int box_cy) {
    if (box_cx <= 0 || box_cy <= 0 || width <= 0 || height <= 0 || (width <= box_cx && height <= box_cy))
        return {width, height};
    // The quotients in floating point as the picture code has always computed them, so that thumbnails
    // keep their exact sizes; both results lie within the box.
    if (static_cast<int64_t>(height) * box_cx >= static_cast<int64_t>(width) * box_cy) {
        double ratio = static_cast<double>(height) / width;
        return {static_cast<int>(box_cy / ratio), box_cy};
    }
    double ratio = static_cast<double>(width) / height;
    return {box_cx, static_cast<int>(box_cx / ratio)};
}

}  // namespace skenvara
