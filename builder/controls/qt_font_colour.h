#pragma once
// Qt's fonts and colours for the stored font descriptions and colours of scenes and options, both ways,
// so that the scene list, the font chooser and the dialogs agree on what a stored font looks like.
#include <QColor>
#include <QFont>

#include "platform/canvas/colour.h"
#include "platform/log_font.h"

namespace skenvara {

// A Qt font for a stored font description (pixel height from a negative height, weight, italic, face).
QFont QFontFromLogFont(const LogFont& font);
// `base` with what `font` says differently from QFontFromLogFont(base): a font that was not changed
// gives `base` back byte for byte, and a changed one keeps the fields Qt has no word for (width,
// character set, precisions, pitch).
LogFont LogFontFromQFont(const QFont& font, const LogFont& base);
QColor QColorFromColorRef(ColorRef colour);

}  // namespace skenvara
