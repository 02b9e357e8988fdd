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

#include "platform/desktop/desktop_snapshot.h"
#include "platform/util/system_info.h"

namespace skenvara {

// The rectangle of all screens together (the primary screen alone when there is only one).
QRect GetVirtualScreenRect();

// Writes a picture as a 24-bit BMP; false when there is none (see DesktopCapture) or the file cannot be
// written.
bool SaveDesktopSnapshot(const QImage& desktop, const std::string& path);
// The wallpaper laid out at `screen` (the primary screen's size) on the desktop colour, as the desktop's
// settings say (platform/desktop/wallpaper_export.h), as a 24-bit BMP; the plain colour when there is no
// usable wallpaper. False only when the file cannot be written. Both writers may run on any thread.
bool ExportWallpaperImage(const std::string& path, QSize screen);

// The size of the X11 window `id` (a window of another program); false when it does not exist.
bool GetForeignWindowGeometry(uint64_t id, QRect* rect);
// A size in device pixels in the logical pixels of a screen with `ratio` device pixels to one: enough of
// them to cover it all.
QSize LogicalSize(QSize device, qreal ratio);
// The root window of the default screen; 0 without X11.
uint64_t GetRootWindowId();

// Size (low 32 bits) and last-write time in UTC; false when the file cannot be opened.
bool GetFileSizeAndTime(const std::string& path, uint32_t* size, std::tm* utc);

}  // namespace skenvara
