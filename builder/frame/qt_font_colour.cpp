/*
 * Converts stored font descriptions and colour references to Qt values, and keeps Qt's defaults
 * where a field is unset.
 */
#include "builder/frame/qt_font_colour.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace skenvara {

QFont QFontFromLogFont(const LogFont& lf) {
    QFont font;
    const std::string face = lf.FaceName();
    if (!face.empty()) font.setFamily(QString::fromStdString(face));
    // The sign is dropped, so -13 and 13 both give 13 pixels; zero keeps the default size, and the
    // result is held to 1..500.
    if (lf.height != 0) font.setPixelSize(std::clamp(std::abs(lf.height), 1, 500));
    if (lf.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight, 1, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strike_out != 0);
    return font;
}

QColor QColorFromColorRef(ColorRef colour) {
    return QColor::fromRgb(PixelFromColorRef(colour));
}

}  // namespace skenvara
