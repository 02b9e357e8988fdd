// The builder's ways of filling an Image/Text from files: an image file read whole, and a screen-sized
// picture of the desktop's background.
#include <unistd.h>

#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/player/wallpaper_source.h"
#include "platform/imaging/image_io.h"
#include "platform/util/path_util.h"

namespace skenvara {

bool CImageText::LoadImageFile(const std::string& path) {
    FreeImageData();
    ByteBuffer bytes;
    if (!ReadImageFileBytes(path, bytes)) return false;
    image = std::move(bytes);
    // Linux file managers show a file by its whole name, extension included.
    display_name = GetFileNamePart(path);
    return true;
}

namespace {

// The source's wallpaper at its own size, passing through `scratch_path`; empty (after the source's
// message, if it has one) when there is none.
PixelImage ReadWallpaper(WallpaperSource& source, const std::string& scratch_path, int& style) {
    std::string message;
    const bool exported = source.ExportWallpaperToJpeg(scratch_path, style, message);
    if (!message.empty()) GetNotifier().MessageBox(message, MessageIcon::Exclamation, MessageButtons::Ok);
    PixelImage picture;
    if (!exported) return picture;
    ByteBuffer bytes;
    const bool read = bool(ReadImageFileBytes(scratch_path, bytes));
    ::unlink(scratch_path.c_str());
    if (read && !ReadImage(bytes, picture)) picture = PixelImage{};
    return picture;
}

}  // namespace

bool CImageText::CaptureWallpaper(const std::string& path) const {
    WallpaperSource* source = GetWallpaperSource();
    int style = 1;
    const PixelImage picture = source ? ReadWallpaper(*source, path, style) : PixelImage{};
    const std::optional<Surface> canvas = ComposeWallpaper(
        Env().ScreenSize(), source ? source->DesktopColour() : 0, picture, style, item_colour.GetRasterOp());
    CBitmapMaker maker;
    if (!canvas || !maker.LoadFromSurface(*canvas)) return false;
    return bool(SaveJpegFile(path, maker.decoded().View(), JpegWriteOptions{100, true}));
}

}  // namespace skenvara
