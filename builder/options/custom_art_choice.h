#pragma once
// Taking the user's chosen logo and icon into the one place the make step reads them from
// (make/custom_art.h). A refused file leaves the earlier custom file as it was.
#include <string>

namespace skenvara {

enum class LogoChoice {
    Written,      // an 8-bit 96 x 112 file: written as it is
    Resized,      // an 8-bit file of another size: resized to 96 x 112 and written
    NotPaletted,  // more than 256 colours: "Image must have 256 colors!"
    Failed,       // unreadable, not a BMP, or the write failed: `why` says which
};
// The logo file's size: header, info header, 256 palette entries and 96 x 112 one-byte pixels.
constexpr size_t kCustomLogoBytes = 14 + 40 + 256 * 4 + 96 * 112;
LogoChoice ChooseCustomLogo(const std::string& source, std::string* why = nullptr);

enum class IconChoice {
    Copied,
    Invalid,     // no 16-colour 32 x 32 and 16 x 16 images (string 33956)
    CopyFailed,  // string 33959
};
IconChoice ChooseCustomIcon(const std::string& source);

}  // namespace skenvara
