#pragma once
// The programs that show an installed screen saver on this machine: xscreensaver (and whether its daemon
// runs for this user) and MATE's screen saver. GNOME, KDE and Cinnamon run no such screen savers, and a
// Wayland session has no X11 screen saver host: there the install leaves a file that nothing shows.
#include <string>

namespace skenvara {

struct ScreenSaverHosts {
    bool xscreensaver = false;          // "xscreensaver" is on PATH
    bool xscreensaver_running = false;  // a daemon of this user runs
    bool mate = false;                  // "mate-screensaver" is on PATH
    bool any() const { return xscreensaver || mate; }
};

// For the current user, from PATH and the process table.
ScreenSaverHosts FindScreenSaverHosts();

// The folder whose programs MATE's screen saver runs.
inline constexpr char kMateSaverFolder[] = "/usr/lib/mate-screensaver/mate-screensaver";

// What shows the screen saver installed at `saver_path` here, for the user: a sentence per host, or, with
// none, that this desktop runs no X11 screen savers and how to get one.
std::string DescribeScreenSaverHosts(const ScreenSaverHosts& hosts, const std::string& saver_path);

}  // namespace skenvara
