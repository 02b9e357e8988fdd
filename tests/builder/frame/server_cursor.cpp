/*
 * Asks the X server through XFixes for the cursor image it shows now and copies it, with its hot
 * spot, into a ServerCursor; with no display the image stays null.
 */
#include "server_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace skenvara::test {

ServerCursor CurrentCursor() {
    ServerCursor cursor;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return cursor;
    if (XFixesCursorImage* shown = XFixesGetCursorImage(display)) {
        cursor.image = QImage(shown->width, shown->height, QImage::Format_ARGB32_Premultiplied);
        // One pixel a long, whatever the long's width.
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x)
                cursor.image.setPixel(x, y, static_cast<QRgb>(shown->pixels[y * shown->width + x]));
        cursor.hot_spot = QPoint(shown->xhot, shown->yhot);
        // Xlib allocated the image, so it is freed only after its pixels and hot spot are copied.
        XFree(shown);
    }
    XCloseDisplay(display);
    return cursor;
}

}  // namespace skenvara::test
