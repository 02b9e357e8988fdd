#pragma once
// Recognising an image file by its content, never by its name (a JPEG saved as "wallpaper.bmp" is a JPEG).
#include <cstdint>
#include <span>
#include <string>

#include "platform/imaging/imaging_error.h"

namespace skenvara {

// The numbers are stored by callers and compared with constants: keep them.
enum class ImageType : int {
    Unknown = 0,
    Bmp = 1,
    Jpeg = 3,
    Png = 4,
    Pcx = 5,
    Tga = 14,
};

// Bytes that DetectImageType needs at most from the start of the data; TGA, which has no signature, is
// recognised by a plausible header.
constexpr size_t kImageTypeProbeSize = 18;

// The type of the image held in `data` (Unknown when no reader fits).
ImageType DetectImageType(std::span<const uint8_t> data);

// The same from the first bytes of a file. A file that cannot be opened or read gives FileOpen/FileRead.
ImagingStatus DetectImageTypeOfFile(const std::string& path, ImageType& type);

}  // namespace skenvara
