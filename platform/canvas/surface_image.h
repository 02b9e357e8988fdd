#pragma once
// A surface's pixels seen as a QImage, for the programs' windows that paint it with Qt; no pixel is
// copied, so the surface must outlive the image and not be resized meanwhile. The canvas itself uses no
// Qt: only code that already draws with Qt includes this.
#include <QImage>

#include "platform/canvas/surface.h"

namespace skenvara {

// A view that painting into changes the surface.
inline QImage ImageOf(Surface& surface) {
    return QImage(reinterpret_cast<uchar*>(surface.data()), surface.width(), surface.height(),
                  static_cast<qsizetype>(surface.stride_bytes()), QImage::Format_RGB32);
}

// A read-only view, for painting from.
inline QImage ImageOf(const Surface& surface) {
    return QImage(reinterpret_cast<const uchar*>(surface.data()), surface.width(), surface.height(),
                  static_cast<qsizetype>(surface.stride_bytes()), QImage::Format_RGB32);
}

}  // namespace skenvara
