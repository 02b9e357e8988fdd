#pragma once
// Where Ruffle (the npm package @ruffle-rs/ruffle, which plays Flash movies in the web engine) must lie
// for the screen saver to find it, asked without the toolkit: the installer tells the user before it
// installs a scene with Flash movies, and the installed saver's check tells again.
#include <string>

namespace skenvara {

// The folder that must hold Ruffle's ruffle.js: $SKENVARA_RUFFLE_DIR, else where scripts/install-deps
// puts the package.
std::string RuffleFolderPath();

// Whether ruffle.js is in that folder.
bool IsRuffleThere();

// The line that says Ruffle is missing for Flash movies, where it must be and how to put it there: the
// command that does, where there is one, follows on a line of its own indented by four blanks.
std::string RuffleMissingLine();

}  // namespace skenvara
