#pragma once
// Qt's font and colour for the stored font descriptions and colours of the builder's options.
#include <QColor>
#include <QFont>

#include "platform/canvas/colour.h"
#include "platform/log_font.h"

namespace skenvara {

// A Qt font for a stored font description (pixel height from a negative height, weight, italic, face).
QFont QFontFromLogFont(const LogFont& font);
QColor QColorFromColorRef(ColorRef colour);

}  // namespace skenvara
