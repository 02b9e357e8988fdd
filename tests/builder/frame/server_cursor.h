#pragma once
// The cursor that the X server shows now (XFixes), kept apart so that Xlib's macros meet no Qt header.
#include <QImage>
#include <QPoint>

namespace skenvara::test {

struct ServerCursor {
    QImage image;  // premultiplied ARGB; null when the server could not be asked
    QPoint hot_spot;
};

ServerCursor CurrentCursor();

}  // namespace skenvara::test
