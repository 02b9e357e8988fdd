#pragma once
// The programs that show an installed screen saver on this machine: xscreensaver (and whether its daemon
// runs for this user) and MATE's screen saver (and whether its folder has the saver). GNOME, KDE and
// Cinnamon run no such screen savers, and a Wayland session runs no X11 screen saver host even where one
// is installed: there the install leaves a file that nothing shows.
#include <string>

namespace skenvara {

struct ScreenSaverHosts {
    bool xscreensaver = false;          // "xscreensaver" is on PATH
    bool xscreensaver_running = false;  // a daemon of this user, home and display runs
    bool mate = false;                  // "mate-screensaver" is on PATH
    bool mate_linked = false;           // MATE's folder leads to the installed saver
    bool wayland = false;               // the session is a Wayland one
    bool any() const { return xscreensaver || mate; }
    // Whether a host of this session shows the saver now: MATE only once its folder has it.
    bool shows() const { return !wayland && (xscreensaver || (mate && mate_linked)); }
};

// For the current user and the screen saver installed at `saver_path`, from PATH, the process table, the
// session type and MATE's folder.
ScreenSaverHosts FindScreenSaverHosts(const std::string& saver_path);

// The folder whose programs MATE's screen saver runs.
inline constexpr char kMateSaverFolder[] = "/usr/lib/mate-screensaver/mate-screensaver";

// Where MATE's screen saver looks for the saver installed at `saver_path`: its file name in MATE's folder.
std::string MateSaverPath(const std::string& saver_path);

// What shows the screen saver installed at `saver_path` here, for the user: a sentence per host (with the
// command that makes MATE's screen saver run it), or why nothing does.
std::string DescribeScreenSaverHosts(const ScreenSaverHosts& hosts, const std::string& saver_path);

}  // namespace skenvara
