#pragma once
// The wallpaper picture as a JPEG file, and the desktop as the X server shows it. X11 only: with no X
// server (or under Wayland) there is no desktop picture, and that is a failure, never a black picture.
#include <string>
#include <string_view>

#include "platform/desktop/wallpaper_helper.h"
#include "platform/imaging/pixel_image.h"

namespace skenvara {

// What the user is told when the wallpaper cannot be used.
constexpr std::string_view kWallpaperOpenFailed = "Error during opening wallpaper file.";
constexpr std::string_view kWallpaperWrongFormat = "Wallpaper image is not in either JPG or BMP format.";
constexpr std::string_view kWallpaperDecodeFailed = "Error during decoding wallpaper image";

// Writes the wallpaper as a progressive JPEG of quality 100 to `path` and sets `style` (wallpaper_helper.h).
// The picture is the one the desktop's settings name (any format the imaging layer reads), else the root
// window's background picture as it shows (centred). False when there is none, when the setting names a
// web page or an XML slideshow (then `message` stays empty: nothing to say), or when the file cannot be
// opened, read or written (then `message`, when given, holds the text to show). `path` is never left half
// written.
bool ExportWallpaperToJpeg(const std::string& path, int& style, std::string* message = nullptr);
// The same picture decoded (24 bits), for a caller that lays it out itself; the same results.
bool ReadWallpaperPicture(CWallpaperHelper& helper, PixelImage& picture, int& style,
                          std::string* message = nullptr);
bool ExportWallpaperToJpeg(CWallpaperHelper& helper, const std::string& path, int& style,
                           std::string* message = nullptr);

}  // namespace skenvara
