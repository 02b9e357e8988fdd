/*
 * Answers the runtime's questions about the desktop through Qt, XCB and POSIX calls: screen
 * geometry, window sizes, the root window and file stats. It also writes the desktop and wallpaper
 * pictures as 24-bit BMP files. The X11 helpers share the application's XCB connection and return
 * failure when there is none.
 */
#include "runtime/app/runtime_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstdio>

#include "engine/painting/bitmap_maker.h"
#include "engine/player/wallpaper_source.h"
#include "platform/desktop/wallpaper_export.h"
#include "platform/imaging/image_io.h"

namespace skenvara {

namespace {

// Converting to RGB888 first gives a 24-bit BMP whatever the source format; false when the save
// fails.
bool WriteBmp24(const QImage& image, const std::string& path) {
    return image.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "BMP");
}

}  // namespace

QRect GetVirtualScreenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen there is nothing to measure, so a 1024 x 768 rectangle stands in.
    if (!screen) return QRect(0, 0, 1024, 768);
    return screen->virtualGeometry();
}

bool SaveDesktopSnapshot(const QImage& desktop, const std::string& path) {
    // A null picture returns false before any file is touched.
    return !desktop.isNull() && WriteBmp24(desktop, path);
}

bool ExportWallpaperImage(const std::string& path, QSize screen) {
    ProcessRunner runner;
    CWallpaperHelper helper(runner);
    PixelImage picture;
    int style = kWallpaperCentred;
    // A wallpaper that cannot be used leaves the desktop colour; the saver starts all the same.
    ReadWallpaperPicture(helper, picture, style);
    const std::optional<Surface> composed = ComposeWallpaper(
        Size{screen.width(), screen.height()}, helper.GetDesktopColour(), picture, style, kSrcCopy);
    CBitmapMaker maker;
    // Each of the three steps must succeed: an empty composition, a failed load or a failed write
    // each gives false.
    return composed && maker.LoadFromSurface(*composed) && bool(SaveBmpFile(path, maker.decoded().View()));
}

bool GetForeignWindowGeometry(uint64_t id, QRect* rect) {
    xcb_connection_t* c = ApplicationXcbConnection();
    // X11 window ids are 32 bits wide, so a larger id cannot name a window.
    if (!c || id > UINT32_MAX) return false;
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(id)), nullptr);
    if (!reply) return false;
    *rect = QRect(0, 0, reply->width, reply->height);
    free(reply);
    // Only the size is kept and the origin is set to zero; a zero width or height counts as
    // failure.
    return rect->width() > 0 && rect->height() > 0;
}

// Rounds up so the logical area covers every device pixel: 1001 x 500 at ratio 2 gives
// ceil(500.5)=501 by 250. A ratio of zero or less returns the size unchanged.
QSize LogicalSize(QSize device, qreal ratio) {
    if (ratio <= 0) return device;
    return QSize(static_cast<int>(std::ceil(device.width() / ratio)),
                 static_cast<int>(std::ceil(device.height() / ratio)));
}

uint64_t GetRootWindowId() {
    xcb_connection_t* c = ApplicationXcbConnection();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

bool GetFileSizeAndTime(const std::string& path, uint32_t* size, std::tm* utc) {
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; S_ISREG then rejects
    // anything but a regular file.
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
