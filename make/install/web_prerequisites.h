#pragma once
// What a scene's pages and Flash movies need from the system. Installers carry neither the web engine
// (about 230 MB installed, more than four times a whole installer of a scene without pages) nor Ruffle;
// an installer asks this before it installs anything, so that the user learns first what to install.
#include <string>

#include "engine/scene/scene_media.h"

namespace skenvara {

// One line per part that `media` needs and this system lacks, each naming what to install (the Debian
// package, or where Ruffle must be); "" when nothing is missing. Loads the web engine's library in a child
// process to find out: call it while the program has one thread.
std::string MissingWebPrerequisites(const SceneMedia& media);

}  // namespace skenvara
