#pragma once
// Bilinear resampling of 24-bit and 8-bit pixels (layout of pixel_image.h). Pixel centres are aligned,
// so the corners of both images coincide and a same-size resize copies. Weights are 8-bit fixed point,
// computed once per column and once per row.
#include <cstddef>
#include <cstdint>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Resizes `src` into dst_width x dst_height pixels at `dst` (rows dst_stride bytes apart), in the bit
// depth of `src`. An 8-bit source with a palette is interpolated in colour and each result mapped to the
// nearest palette entry (the destination uses the source's palette); without a palette the 8-bit values
// are interpolated as grey levels. `cancel` is asked between rows (Cancelled; the target is then partly
// written).
ImagingStatus ResizeBilinear(const PixelView& src, uint8_t* dst, int dst_width, int dst_height,
                             size_t dst_stride, const CancelCheck& cancel = {});

// The same into a new image, which keeps the source's palette.
ImagingStatus ResizeBilinear(const PixelView& src, int dst_width, int dst_height, PixelImage& out,
                             const CancelCheck& cancel = {});

}  // namespace skenvara
