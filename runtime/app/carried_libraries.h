#pragma once
// The libraries an installer carries for this program, seen from the program's side. At make time the
// make step runs the runtime with "--list-libraries" to learn which shared objects the loader really maps
// for it (its own, the media modules a scene needs, and the toolkit's X11 plugins); on the target, a copy
// installed with carried libraries finds the plugins and the SoundFont that came with them.
#include <cstdio>
#include <string>
#include <vector>

namespace skenvara {

// Loads the modules named in `kinds` ("sound", "mp3", "midi", "video", "http", "secret") and the toolkit's
// X11 plugins, then prints one line per mapped object: "library PATH", "plugin RELATIVE PATH" and, with
// "midi", "soundfont PATH". Exit status 0; 4 with "missing WHAT: WHY" lines when something does not load.
int ListLoadedLibraries(const std::vector<std::string>& kinds, std::FILE* out);

// Loads the toolkit's X11 platform plugin from where the toolkit will when it makes the window (the
// first folder of QT_PLUGIN_PATH that holds it, else the toolkit's own), since the toolkit ends the
// program when it cannot. "" when it loads; else what is missing, one line each ("missing for the
// screen saver's window: LIBRARY (install the Debian package PACKAGE)"), every library the plugin lacks
// at once as the system's loader `loader` traces them.
std::string PlatformPluginMissing(const std::string& loader);

// When the toolkit's libraries were loaded from a folder of carried libraries, points the toolkit's
// plugin search and the SoundFont search into it. Call before the application object is made.
void UseCarriedLibraries();

}  // namespace skenvara
