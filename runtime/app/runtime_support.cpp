#include "runtime/app/runtime_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace skenvara {

namespace {

xcb_connection_t* XcbConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool WriteBmp24(const QImage& image, const std::string& path) {
    return image.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "BMP");
}

}  // namespace

QRect GetVirtualScreenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, 1024, 768);
    return screen->virtualGeometry();
}

void DesktopCapture::Start() {
    connection_ = XcbConnection();
    QScreen* primary = QGuiApplication::primaryScreen();
    fallback_size_ = primary ? primary->size() : QSize(1024, 768);
    if (!connection_) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    if (!screen || screen->root_depth != 24) return;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
    sequence_ =
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, width_, height_, ~0u)
            .sequence;
    requested_ = true;
    xcb_flush(connection_);
}

QImage DesktopCapture::Finish() {
    QImage image;
    if (requested_) {
        requested_ = false;
        xcb_get_image_cookie_t cookie{sequence_};
        if (xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr)) {
            const int length = xcb_get_image_data_length(reply);
            if (reply->depth == 24 && length >= width_ * height_ * 4) {
                // 32 bits per pixel, little-endian BGRX: the layout of Format_RGB32.
                image = QImage(xcb_get_image_data(reply), width_, height_, width_ * 4, QImage::Format_RGB32)
                            .copy();
            }
            free(reply);
        }
    }
    if (image.isNull()) {
        image = QImage(fallback_size_, QImage::Format_RGB32);
        image.fill(Qt::black);
    }
    return image;
}

DesktopCapture::~DesktopCapture() {
    if (requested_) xcb_discard_reply(connection_, sequence_);
}

bool SaveDesktopSnapshot(const QImage& desktop, const std::string& path) {
    return WriteBmp24(desktop, path);
}

bool ExportWallpaperImage(const std::string& path, QSize screen) {
    QImage image(screen, QImage::Format_RGB32);
    image.fill(Qt::black);  // the X server's default desktop colour
    return WriteBmp24(image, path);
}

bool GetForeignWindowGeometry(uint64_t id, QRect* rect) {
    xcb_connection_t* c = XcbConnection();
    if (!c || id > UINT32_MAX) return false;
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(id)), nullptr);
    if (!reply) return false;
    *rect = QRect(0, 0, reply->width, reply->height);
    free(reply);
    return rect->width() > 0 && rect->height() > 0;
}

uint64_t GetRootWindowId() {
    xcb_connection_t* c = XcbConnection();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

bool GetFileSizeAndTime(const std::string& path, uint32_t* size, std::tm* utc) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!ok) return false;
    *size = static_cast<uint32_t>(st.st_size);
    const time_t t = st.st_mtime;
    return ::gmtime_r(&t, utc) != nullptr;
}

}  // namespace skenvara
