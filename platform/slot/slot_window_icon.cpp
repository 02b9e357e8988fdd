/*
 * Turns a slot's icon images into a window icon. Each part is decoded to a Surface and copied row
 * by row into a QImage, and the images that are not null become the sizes of one QIcon.
 */
#include "platform/slot/slot_window_icon.h"

#include <QPixmap>
#include <cstring>

#include "platform/slot/icon_image.h"

namespace skenvara {

QImage IconImageToQImage(std::span<const uint8_t> image) {
    const std::optional<Surface> pixels = DecodeIconImage(image);
    if (!pixels) return {};
    // A pixel is 0xAARRGGBB, as a row of the toolkit's unpremultiplied 32-bit format holds it.
    QImage out(pixels->width(), pixels->height(), QImage::Format_ARGB32);
    for (int y = 0; y < pixels->height(); ++y)
        std::memcpy(out.scanLine(y), pixels->row(y), static_cast<size_t>(pixels->width()) * sizeof(Pixel));
    return out;
}

QIcon SlotWindowIcon(const SlotContents& slot) {
    QIcon icon;
    for (const std::vector<uint8_t>* part : {&slot.small_icon, &slot.large_icon}) {
        const QImage image = IconImageToQImage(*part);
        // A part that fails to decode is skipped, so one bad icon still leaves the other.
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace skenvara
