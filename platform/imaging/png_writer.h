#pragma once
// PNG files from surfaces: the developer tool's rendered frames and the icon of an installed screen saver.
#include <string>

#include "platform/canvas/surface.h"

namespace skenvara {

// Rgb drops the pixels' alpha; Rgba keeps it as transparency (0 transparent, 255 opaque).
enum class PngChannels { Rgb, Rgba };

// Writes the surface as an 8-bit PNG file under a temporary name and renames it over `path`; false with a
// reason in `error` on failure, and `path` as it was.
bool WritePngFile(const std::string& path, const Surface& surface, std::string* error = nullptr,
                  PngChannels channels = PngChannels::Rgb);

}  // namespace skenvara
