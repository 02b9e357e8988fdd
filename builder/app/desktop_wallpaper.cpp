/*
 * Forwards the engine's wallpaper questions to the platform helpers.
 */
#include "builder/app/desktop_wallpaper.h"

#include "platform/desktop/wallpaper_export.h"

namespace skenvara {

bool DesktopWallpaper::ExportWallpaperToJpeg(const std::string& path, int& style, std::string& message) {
    return skenvara::ExportWallpaperToJpeg(path, style, &message);
}

ColorRef DesktopWallpaper::DesktopColour() {
    // A fresh runner and helper are made for each call.
    ProcessRunner runner;
    return CWallpaperHelper(runner).GetDesktopColour();
}

}  // namespace skenvara
