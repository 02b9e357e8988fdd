#pragma once
// The libraries an installer carries for this program, seen from the program's side. At make time the
// make step runs the runtime with "--list-libraries" to learn which shared objects the loader really maps
// for it (its own, the media modules a scene needs, and the toolkit's X11 plugins); on the target, a copy
// installed with carried libraries finds the plugins and the SoundFont that came with them.
#include <cstdio>
#include <string>
#include <vector>

namespace skenvara {

// Loads the media modules named in `kinds` ("sound", "mp3", "midi", "video") and the toolkit's X11
// plugins, then prints one line per mapped object: "library PATH", "plugin RELATIVE PATH" and, with
// "midi", "soundfont PATH". Exit status 0; 4 with "missing WHAT: WHY" lines when something does not load.
int ListLoadedLibraries(const std::vector<std::string>& kinds, std::FILE* out);

// When the toolkit's libraries were loaded from a folder of carried libraries, points the toolkit's
// plugin search and the SoundFont search into it. Call before the application object is made.
void UseCarriedLibraries();

}  // namespace skenvara
