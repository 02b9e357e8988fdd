#pragma once
#include <string>

#include "platform/canvas/surface.h"

namespace skenvara {

// Writes the surface as an 8-bit RGB PNG file; false with a reason in `error` on failure.
bool WritePngFile(const std::string& path, const Surface& surface, std::string* error = nullptr);

}  // namespace skenvara
