#pragma once
// Which media libraries a scene plays through: what the check of an installed screen saver loads, and
// what an installer must carry for the scene.
#include <vector>

#include "engine/scene/command_list.h"
#include "platform/module/media_modules.h"

namespace skenvara {

struct SceneMedia {
    std::vector<MediaModule> modules;  // each once, in MediaModule order
    bool midi = false;                 // needs a General MIDI SoundFont
    bool pages = false;                // pages or Flash movies: the web engine
    bool flash = false;                // Flash movies: Ruffle as well
};

SceneMedia MediaOfScene(const CCommandList& commands);

}  // namespace skenvara
