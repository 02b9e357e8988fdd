/*
 * Converts stored font descriptions to QFont and back, and stored colours to QColor.
 * LogFontFromQFont compares against QFontFromLogFont(base) and writes back only the fields that
 * differ.
 */
#include "builder/controls/qt_font_colour.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace skenvara {

QFont QFontFromLogFont(const LogFont& lf) {
    QFont font;
    const std::string face = lf.FaceName();
    if (!face.empty()) font.setFamily(QString::fromStdString(face));
    // Zero keeps Qt's default size; either sign gives a pixel size clamped to 1..500, so -12 and
    // 12 both mean 12 pixels.
    if (lf.height != 0) font.setPixelSize(std::clamp(std::abs(lf.height), 1, 500));
    // Zero or less keeps Qt's default weight.
    if (lf.weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight, 1, 1000)));
    font.setItalic(lf.italic != 0);
    font.setUnderline(lf.underline != 0);
    font.setStrikeOut(lf.strike_out != 0);
    return font;
}

LogFont LogFontFromQFont(const QFont& font, const LogFont& base) {
    const QFont was = QFontFromLogFont(base);
    LogFont lf = base;
    if (font.family() != was.family()) lf.SetFaceName(font.family().toStdString());
    // A negative height asks for that character height in pixels, as the stored fonts always do.
    if (font.pixelSize() > 0 && font.pixelSize() != was.pixelSize()) lf.height = -font.pixelSize();
    if (font.weight() != was.weight()) lf.weight = font.weight();
    if (font.italic() != was.italic()) lf.italic = font.italic() ? 1 : 0;
    if (font.underline() != was.underline()) lf.underline = font.underline() ? 1 : 0;
    if (font.strikeOut() != was.strikeOut()) lf.strike_out = font.strikeOut() ? 1 : 0;
    return lf;
}

QColor QColorFromColorRef(ColorRef colour) {
    return QColor::fromRgb(PixelFromColorRef(colour));
}

}  // namespace skenvara
