/*
 * Builds the desktop background at screen size: a surface filled with the colour, with the picture
 * drawn over it centred, tiled or stretched by the style. A picture that cannot become a surface
 * leaves the plain colour.
 */
#include "engine/player/wallpaper_source.h"

#include "engine/base/engine_services.h"
#include "engine/painting/bitmap_maker.h"
#include "platform/canvas/device_context.h"

namespace skenvara {

WallpaperSource* GetWallpaperSource() {
    return EngineServicesInForce().wallpaper;
}

std::optional<Surface> ComposeWallpaper(Size screen, ColorRef colour, const PixelImage& picture, int style,
                                        RasterOp tile_rop) {
    std::optional<Surface> canvas = Surface::Create(screen.cx, screen.cy, PixelFromColorRef(colour));
    // An empty or failed canvas gives nullopt, so a caller never receives a zero-sized background.
    if (!canvas || canvas->empty()) return std::nullopt;
    const std::optional<Surface> image = SurfaceFromPixels(picture);
    if (!image) return canvas;
    const int w = image->width(), h = image->height();
    const int W = screen.cx, H = screen.cy;
    DeviceContext dc(&*canvas);
    switch (style) {
        case 2:  // tiled from the top-left corner
            // Tiling steps by the picture's own size, e.g. a 300-wide picture on a 1024-wide
            // screen is drawn at x 0, 300, 600 and 900.
            for (int y = 0; y < H; y += h)
                for (int x = 0; x < W; x += w) dc.BitBlt(x, y, w, h, *image, 0, 0, tile_rop);
            break;
        case 3:
            dc.StretchBlt(0, 0, W, H, *image, 0, 0, w, h, kSrcCopy);
            break;
        default:  // centred; a picture larger than the screen shows its middle
            // A larger picture gets negative offsets, e.g. 1600 wide on 1024 starts at x = -288,
            // so its middle lands on the screen.
            dc.BitBlt((W - w) / 2, (H - h) / 2, w, h, *image, 0, 0, kSrcCopy);
            break;
    }
    return canvas;
}

}  // namespace skenvara
