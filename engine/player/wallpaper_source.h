#pragma once
// The desktop's wallpaper for the builder's wallpaper pictures. Finding and reading it is the desktop's
// business, which the engine never touches: the builder's engine services hold a source; without one there
// is no wallpaper and the picture is the plain desktop colour.
#include <optional>
#include <string>

#include "engine/base/environment.h"
#include "platform/canvas/colour.h"
#include "platform/canvas/raster_op.h"
#include "platform/canvas/surface.h"
#include "platform/imaging/pixel_image.h"

namespace skenvara {

class WallpaperSource {
public:
    virtual ~WallpaperSource() = default;
    // Writes the wallpaper picture as a JPEG file to `path` and sets its style (1 centred, 2 tiled,
    // 3 stretched). False when there is none; `message` then holds what to tell the user, or stays empty.
    virtual bool ExportWallpaperToJpeg(const std::string& path, int& style, std::string& message) = 0;
    // The colour around and under the picture.
    virtual ColorRef DesktopColour() = 0;
};

// The source of the engine services in force (not owned), or null.
WallpaperSource* GetWallpaperSource();

// The desktop's background at screen size: `colour` with `picture` (none when empty) laid over it by
// `style`: 1 (or any unknown value) centred, 2 tiled from the top-left corner with `tile_rop`, 3
// stretched over the whole screen. nullopt when the screen size is empty or too large.
std::optional<Surface> ComposeWallpaper(Size screen, ColorRef colour, const PixelImage& picture, int style,
                                        RasterOp tile_rop);

}  // namespace skenvara
