#pragma once
// Snapshots are scratch files that are read back at once: replaced whole by a rename like every file the
// programs write, but not forced to disk first. A picture lost in a crash is simply taken again, while
// waiting for the disk would more than double the time of a snapshot.
#include <cstdint>
#include <span>
#include <string>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

// Writes `data` under a temporary name beside `path`, then renames it over `path`; on failure `path` is
// as it was and `error` (when given) says why.
bool WriteScratchFile(const std::string& path, std::span<const uint8_t> data, std::string* error = nullptr);

// Encodes pixels (any view the JPEG writer takes) as a progressive JPEG of quality 100 and writes it so.
bool WriteScratchJpeg(const std::string& path, const PixelView& pixels, std::string* error = nullptr);

}  // namespace skenvara
