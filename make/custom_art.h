#pragma once
// The user's own logo and icon, which the make step puts into every screen saver and installer it makes
// and the options dialog chooses. One place names them, so that the writer and the reader cannot differ
// in a letter's case; they live in the user's data folder, as the program's folder may not be writable.
#include <string>

#include "platform/file_io.h"

namespace skenvara {

// GetAppDataFolder() + "/skenvara/custom.bmp": the logo, an 8-bit 96 x 112 bitmap file. "" without a home.
std::string CustomLogoPath();
// GetAppDataFolder() + "/skenvara/Custom.ico": the icon file. "" without a home.
std::string CustomIconPath();

// The logo file's bytes when it fits a program's slot byte for byte (FitsLogoSlot). Otherwise false, and
// `why` names the file and what is wrong with it, so that the make step and the options dialog judge
// the same file alike.
bool ReadCustomLogo(ByteBuffer& logo, std::string* why);

}  // namespace skenvara
