#include "platform/desktop/desktop_snapshot.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "platform/desktop/scratch_file.h"
#include "platform/desktop/x11_pictures.h"

namespace skenvara {

xcb_connection_t* ApplicationXcbConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void DesktopCapture::Start() {
    connection_ = ApplicationXcbConnection();
    if (!connection_) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen || screen->root_depth != 24) return;
    // The primary screen's part of the root window, in device pixels.
    QRect area(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const qreal ratio = primary->devicePixelRatio();
        const QRect g = primary->geometry();
        area &= QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio),
                      qRound(g.height() * ratio));
    }
    if (area.isEmpty()) return;
    width_ = area.width();
    height_ = area.height();
    sequence_ = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                              static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                              static_cast<uint16_t>(width_), static_cast<uint16_t>(height_), ~0u)
                    .sequence;
    requested_ = true;
    xcb_flush(connection_);
}

QImage DesktopCapture::Finish() {
    if (!requested_) return {};
    requested_ = false;
    xcb_get_image_cookie_t cookie{sequence_};
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, &error);
    std::free(error);
    bgrx_ = ReplyIsBgrx(connection_, reply);
    QImage image = ImageFromReply(connection_, reply, width_, height_);
    if (image.isNull()) bgrx_ = false;
    return image;
}

DesktopCapture::~DesktopCapture() {
    if (requested_) xcb_discard_reply(connection_, sequence_);
}

bool CaptureDesktopToJpeg(const std::string& path, std::string* error) {
    DesktopCapture capture;
    capture.Start();
    const QImage desktop = capture.Finish();
    if (desktop.isNull()) {
        if (error) *error = "no X11 desktop to take a picture of";
        return false;
    }
    // A screen's worth of 24-bit copy costs more in fresh memory than the encoder spends reading the
    // unused bytes, so the server's own pixels are encoded where they arrived when their order allows.
    if (capture.bgrx()) return WriteScratchJpeg(path, BgrxView(desktop), error);
    return WriteScratchJpeg(path, PixelImageFromQImage(desktop).View(), error);
}

}  // namespace skenvara
