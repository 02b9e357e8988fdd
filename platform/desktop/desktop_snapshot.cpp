/*
 * Takes a picture of the primary screen's part of the X11 root window, using the toolkit's own xcb
 * connection. Prepare finds the connection and the area. Start requests the image at once. Keep
 * instead copies the area into a server-side pixmap, so that a later Finish reads what was on
 * screen when Keep ran. Finish collects the reply, drops it if the pixmap copy failed, and frees
 * the pixmap. The destructor discards anything requested but never collected.
 */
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
    // Null when there is no application or it is not running on X11.
    return x11 ? x11->connection() : nullptr;
}

bool DesktopCapture::Prepare() {
    connection_ = ApplicationXcbConnection();
    if (!connection_) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Only a 24-bit root is handled; Keep creates its pixmap at that depth too.
    if (!screen || screen->root_depth != 24) return false;
    // The primary screen's part of the root window, in device pixels.
    QRect area(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        const qreal ratio = primary->devicePixelRatio();
        const QRect g = primary->geometry();
        // Qt gives screen geometry in device-independent pixels, so it is scaled by the ratio into
        // the server's pixels before the intersection.
        area &= QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio),
                      qRound(g.height() * ratio));
    }
    if (area.isEmpty()) return false;
    root_ = screen->root;
    x_ = area.x();
    y_ = area.y();
    width_ = area.width();
    height_ = area.height();
    return true;
}

void DesktopCapture::RequestImage(uint32_t drawable, int x, int y) {
    sequence_ = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(x),
                              static_cast<int16_t>(y), static_cast<uint16_t>(width_),
                              static_cast<uint16_t>(height_), ~0u)
                    .sequence;
    requested_ = true;
    // Flushes so the request is sent now and the server can work while the caller goes on.
    xcb_flush(connection_);
}

void DesktopCapture::Start() {
    if (Prepare()) RequestImage(root_, x_, y_);
}

void DesktopCapture::Keep() {
    if (!Prepare()) return;
    kept_ = xcb_generate_id(connection_);
    // Checked, and looked at in Finish: an error must not reach the toolkit's event queue, nor cost a
    // round trip now.
    keep_checks_[0] = xcb_create_pixmap_checked(connection_, 24, kept_, root_, static_cast<uint16_t>(width_),
                                                static_cast<uint16_t>(height_))
                          .sequence;
    const uint32_t gc = xcb_generate_id(connection_);
    // What the screen shows, windows over the root included, as a GetImage of the root gives it.
    const uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
    // The 0 turns graphics exposures off, so the copy generates no expose events.
    xcb_create_gc(connection_, gc, kept_, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES, values);
    keep_checks_[1] = xcb_copy_area_checked(connection_, root_, kept_, gc, static_cast<int16_t>(x_),
                                            static_cast<int16_t>(y_), 0, 0, static_cast<uint16_t>(width_),
                                            static_cast<uint16_t>(height_))
                          .sequence;
    xcb_free_gc(connection_, gc);
    xcb_flush(connection_);
}

QImage DesktopCapture::Finish() {
    bool kept_whole = true;
    if (kept_) {
        RequestImage(kept_, 0, 0);
        for (unsigned& check : keep_checks_) {
            // Each check waits for the result of its request; a failed create or copy means the
            // pixmap contents cannot be used.
            if (xcb_generic_error_t* error = xcb_request_check(connection_, xcb_void_cookie_t{check})) {
                kept_whole = false;
                std::free(error);
            }
        }
    }
    // Without a Start or a successful Keep, nothing was requested and the image is null.
    if (!requested_) return {};
    requested_ = false;
    xcb_get_image_cookie_t cookie{sequence_};
    xcb_generic_error_t* error = nullptr;
    // Any X error is freed without being reported; only the reply is used from here.
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, &error);
    std::free(error);
    if (kept_) {
        xcb_free_pixmap(connection_, kept_);
        xcb_flush(connection_);
        kept_ = 0;
    }
    if (!kept_whole) {
        std::free(reply);
        reply = nullptr;
    }
    bgrx_ = ReplyIsBgrx(connection_, reply);
    QImage image = ImageFromReply(connection_, reply, width_, height_);
    if (image.isNull()) bgrx_ = false;
    return image;
}

DesktopCapture::~DesktopCapture() {
    // Outstanding replies are discarded so they do not stay queued on the connection.
    if (requested_) xcb_discard_reply(connection_, sequence_);
    if (kept_) {
        for (const unsigned check : keep_checks_) xcb_discard_reply(connection_, check);
        xcb_free_pixmap(connection_, kept_);
        xcb_flush(connection_);
    }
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
