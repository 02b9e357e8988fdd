#pragma once
// "--check": what an installer runs on the screen saver it has just put in place. Without a window it
// loads the toolkit's X11 platform plugin that the window needs, reads the scene appended to the program,
// loads the media libraries that the scene plays through (and maps the web engine's when it shows pages
// or movies), and says on `out` what is missing in words a user can act on: the library and the Debian
// package that holds it. The program's own libraries were loaded
// before this ran: when one of them is missing the system's loader has already said which.
#include <cstdio>
#include <string>

namespace skenvara {

// 0 when the scene can play in full here; 1 when the scene cannot be read; 4 when something is missing.
int RunSaverCheck(const std::string& own_path, std::FILE* out);

}  // namespace skenvara
