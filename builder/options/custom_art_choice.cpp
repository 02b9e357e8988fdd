/*
 * Checks a chosen logo or icon and copies it to the fixed custom-art paths. A logo is read as an
 * 8-bit BMP, resized to 96 x 112 if needed and encoded again; an icon is only tested for its large
 * and small images, then copied byte for byte.
 */
#include "builder/options/custom_art_choice.h"

#include <filesystem>

#include "make/custom_art.h"
#include "platform/file_io.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/icon_file.h"
#include "platform/imaging/image_io.h"
#include "platform/imaging/image_resize.h"

namespace skenvara {
namespace {

constexpr int kLogoWidth = 96, kLogoHeight = 112;

// The data folder may not exist yet on a fresh account.
bool MakeParentFolder(const std::string& path) {
    std::error_code error;
    // create_directories reports an existing folder as no error, so only a real failure makes this
    // false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return !error;
}

}  // namespace

LogoChoice ChooseCustomLogo(const std::string& source, std::string* why) {
    const auto failed = [why](std::string text) {
        if (why) *why = std::move(text);
        return LogoChoice::Failed;
    };
    ByteBuffer bytes;
    if (const ImagingStatus read = ReadImageFileBytes(source, bytes); !read) return failed(read.message());
    PixelImage image;
    ReadOptions options;
    options.bits = 8;
    const ImagingStatus read = ReadBmp(bytes, image, options);
    if (read.code() == ImagingError::NotPaletted) return LogoChoice::NotPaletted;
    if (!read) return failed(read.message());
    // A 100 x 80 BMP is resized and the result is Resized; a 96 x 112 one goes straight to
    // encoding.
    const bool resize = image.width != kLogoWidth || image.height != kLogoHeight;
    if (resize) {
        PixelImage resized;
        if (const ImagingStatus done = ResizeBilinear(image.View(), kLogoWidth, kLogoHeight, resized); !done)
            return failed(done.message());
        image = std::move(resized);
    }
    std::vector<uint8_t> encoded;
    // A row of 96 one-byte pixels is already a multiple of 4 bytes, so a good result is exactly 14
    // + 40 + 1024 + 10752 = 11830 bytes; any other size is refused.
    if (!EncodeBmp(image.View(), encoded) || encoded.size() != kCustomLogoBytes)
        return failed("the logo cannot be made a 256-colour 96 x 112 bitmap");
    const std::string target = CustomLogoPath();
    if (target.empty()) return failed("no home folder to keep custom.bmp in");
    if (!MakeParentFolder(target)) return failed("cannot make the folder of " + target);
    if (const ImagingStatus written = WriteImageFileBytes(target, encoded); !written)
        return failed(written.message());
    return resize ? LogoChoice::Resized : LogoChoice::Written;
}

IconChoice ChooseCustomIcon(const std::string& source) {
    CIconFile icon;
    // Loading alone is not enough: both a large and a small image must be found, or nothing is
    // copied.
    if (!icon.Load(source) || icon.FindLargeIcon() < 0 || icon.FindSmallIcon() < 0)
        return IconChoice::Invalid;
    ByteBuffer bytes;
    const std::string target = CustomIconPath();
    if (target.empty() || !ReadFileBytes(source, bytes, nullptr, kIconFileCap) || !MakeParentFolder(target) ||
        !WriteFileAtomically(target, bytes))
        return IconChoice::CopyFailed;
    return IconChoice::Copied;
}

}  // namespace skenvara
