#pragma once
// What only the runtime program asks of the desktop: the virtual screen, the two start-up pictures of
// the desktop and the wallpaper, the size of a window that another program owns, file times, and the
// machine signature that the calibration is stored under.
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <ctime>
#include <string>

struct xcb_connection_t;

#include "platform/util/system_info.h"

namespace skenvara {

// The rectangle of all screens together (the primary screen alone when there is only one).
QRect GetVirtualScreenRect();

// The desktop as it looks when Start is called. Start sends the request to the X server, which answers
// it before any later request of this program (before the saver window appears); Finish, on any thread,
// waits for the answer. A desktop that cannot be captured gives a black picture of the screen's size.
class DesktopCapture {
public:
    DesktopCapture() = default;
    ~DesktopCapture();
    DesktopCapture(const DesktopCapture&) = delete;
    DesktopCapture& operator=(const DesktopCapture&) = delete;
    // GUI thread.
    void Start();
    QImage Finish();

private:
    xcb_connection_t* connection_ = nullptr;
    unsigned sequence_ = 0;
    bool requested_ = false;
    int width_ = 0;
    int height_ = 0;
    QSize fallback_size_;
};
// Writes a picture as a 24-bit BMP; false when the file cannot be written.
bool SaveDesktopSnapshot(const QImage& desktop, const std::string& path);
// X11 has no wallpaper setting that programs share; the picture is the root window's background as it
// shows, and a plain image of the desktop colour when that cannot be read.
// `screen` is the primary screen's size. Both writers may run on any thread.
bool ExportWallpaperImage(const std::string& path, QSize screen);

// The size of the X11 window `id` (a window of another program); false when it does not exist.
bool GetForeignWindowGeometry(uint64_t id, QRect* rect);
// The root window of the default screen; 0 without X11.
uint64_t GetRootWindowId();

// Size (low 32 bits) and last-write time in UTC; false when the file cannot be opened.
bool GetFileSizeAndTime(const std::string& path, uint32_t* size, std::tm* utc);

}  // namespace skenvara
