/*
 * Measures a stored font's line height with Qt's metrics of its converted QFont.
 */
#include "builder/frame/qt_font_heights.h"

#include <QFontMetrics>

#include "builder/controls/qt_font_colour.h"

namespace skenvara {

int QtFontHeights::TextHeight(const LogFont& font) {
    return QFontMetrics(QFontFromLogFont(font)).height();
}

}  // namespace skenvara
