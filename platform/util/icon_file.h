#pragma once
// Recognising icon (.ico) and cursor (.cur) files, which are shown as they are rather than as pictures.
#include <string>

namespace skenvara {

// True when the file holds a well-formed icon or cursor directory: the header names one or more images
// and every image's bytes lie inside the file.
bool IsIconOrCursorFile(const std::string& path);

}  // namespace skenvara
