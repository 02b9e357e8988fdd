#pragma once
// The builder's wallpaper source for the engine: the desktop's wallpaper setting, asked afresh each time
// (the user may change the wallpaper while the builder runs).
#include "engine/player/wallpaper_source.h"

namespace skenvara {

class DesktopWallpaper : public WallpaperSource {
public:
    bool ExportWallpaperToJpeg(const std::string& path, int& style, std::string& message) override;
    ColorRef DesktopColour() override;
};

}  // namespace skenvara
