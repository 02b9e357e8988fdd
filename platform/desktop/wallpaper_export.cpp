#include "platform/desktop/wallpaper_export.h"

#include "platform/desktop/desktop_snapshot.h"
#include "platform/desktop/scratch_file.h"
#include "platform/desktop/x11_pictures.h"
#include "platform/imaging/image_io.h"
#include "platform/util/path_util.h"

namespace skenvara {

namespace {

bool Fail(std::string* message, std::string_view text) {
    if (message) *message = text;
    return false;
}

}  // namespace

bool ReadWallpaperPicture(CWallpaperHelper& helper, PixelImage& picture, int& style, std::string* message) {
    if (message) message->clear();
    picture = PixelImage{};
    const std::string wallpaper = helper.GetWallpaperInfo(style);
    if (wallpaper.empty()) {
        // A desktop that said "no picture" has none; only when no desktop answered does the picture on
        // the root window stand for the wallpaper.
        style = kWallpaperCentred;
        if (helper.HasSetting()) return false;
        picture = PixelImageFromQImage(ReadRootPicture(ApplicationXcbConnection()));
        return !picture.empty();
    }
    // Web pages and slideshow descriptions are no pictures, and there is nothing to say about them.
    const std::string extension = GetFileExtension(wallpaper, true);
    if (extension == "html" || extension == "htm" || extension == "xml") return false;
    ByteBuffer bytes;
    if (!ReadImageFileBytes(wallpaper, bytes)) return Fail(message, kWallpaperOpenFailed);
    if (DetectImageType(bytes) == ImageType::Unknown) return Fail(message, kWallpaperWrongFormat);
    if (!ReadImage(bytes, picture) || picture.empty()) {
        picture = PixelImage{};
        return Fail(message, kWallpaperDecodeFailed);
    }
    return true;
}

bool ExportWallpaperToJpeg(CWallpaperHelper& helper, const std::string& path, int& style,
                           std::string* message) {
    PixelImage picture;
    if (!ReadWallpaperPicture(helper, picture, style, message)) return false;
    return WriteScratchJpeg(path, picture.View());
}

bool ExportWallpaperToJpeg(const std::string& path, int& style, std::string* message) {
    ProcessRunner runner;
    CWallpaperHelper helper(runner);
    return ExportWallpaperToJpeg(helper, path, style, message);
}

}  // namespace skenvara
