#pragma once
// Which media libraries a scene plays through: what the check of an installed screen saver loads, and
// what an installer must carry for the scene; and whether it needs the web hosts.
#include <vector>

#include "engine/model/command_list.h"
#include "platform/module/media_modules.h"

namespace skenvara {

struct SceneMedia {
    std::vector<MediaModule> modules;  // each once, in MediaModule order
    bool midi = false;                 // needs a General MIDI SoundFont
    bool pages = false;                // pages or Flash movies: the web engine
    bool flash = false;                // Flash movies: Ruffle as well
};

SceneMedia MediaOfScene(const CCommandList& commands);

// Whether a scene holds a page or a Flash movie, and so needs web hosts to play whole.
bool SceneNeedsWebHosts(const CCommandList& commands);

}  // namespace skenvara
