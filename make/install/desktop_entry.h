#pragma once
// The desktop entry through which MATE's screen saver settings list a screen saver: an application entry
// in the "Screensaver" category that starts the program on the root window.
#include <optional>
#include <string>

namespace skenvara {

// The entry for the screen saver `name` whose program is at `path`, shown with the picture at `icon` (none
// when empty); nullopt when a path is not absolute or a text holds a control character.
std::optional<std::string> ScreenSaverDesktopEntry(const std::string& name, const std::string& path,
                                                   const std::string& icon = {});

}  // namespace skenvara
