/*
 * Works out what a scene needs to play from its command list. MediaOfScene looks only at Media
 * commands that hold data, and adds the sound, video, MP3 and MIDI modules that each kind plays
 * through. It then sorts the list and removes duplicates, and sets the midi and flash flags.
 * SceneNeedsWebHosts gives the pages flag: true for any Show Html command, or for any Flash item
 * whether it holds data or not.
 */
#include "engine/scene/scene_media.h"

#include <algorithm>
#include <cstring>

#include "engine/commands/media.h"

namespace skenvara {

namespace {
// Checks for "RIFF" at offset 0 and "WAVE" at offset 8, so anything shorter than the 12-byte RIFF
// header counts as another container.
bool IsRiffWave(const ByteBuffer& data) {
    return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
           std::memcmp(data.data() + 8, "WAVE", 4) == 0;
}
}  // namespace

bool SceneNeedsWebHosts(const CCommandList& commands) {
    for (size_t i = 0; i < commands.size(); ++i) {
        const CCommand* command = commands[i];
        // Stops at the first page or Flash movie, since one is enough.
        if (command->GetType() == kCmdShowHtml) return true;
        if (command->GetType() == kCmdMedia && static_cast<const CMedia*>(command)->kind == kMediaFlash)
            return true;
    }
    return false;
}

SceneMedia MediaOfScene(const CCommandList& commands) {
    SceneMedia media;
    std::vector<MediaModule>& modules = media.modules;
    for (size_t i = 0; i < commands.size(); ++i) {
        const CCommand* command = commands[i];
        if (command->GetType() != kCmdMedia) continue;
        const auto* item = static_cast<const CMedia*>(command);
        // An item with no data adds nothing here, not even the flash flag. Pages is still set for
        // an empty Flash item, because SceneNeedsWebHosts does not look at data.
        if (item->data.empty()) continue;
        switch (item->kind) {
            case kMediaWave:
                modules.push_back(MediaModule::kSound);
                // A sound in another container plays through the video libraries.
                if (!IsRiffWave(item->data)) modules.push_back(MediaModule::kVideo);
                break;
            case kMediaMp3:
                modules.insert(modules.end(), {MediaModule::kSound, MediaModule::kMp3});
                break;
            case kMediaMidi:
                modules.insert(modules.end(), {MediaModule::kSound, MediaModule::kMidi});
                media.midi = true;
                break;
            case kMediaAvi:
                modules.insert(modules.end(), {MediaModule::kSound, MediaModule::kVideo});
                break;
            case kMediaFlash:
                media.flash = true;
                break;
            default:
                break;
        }
    }
    // Sorting, then unique(), keeps each module once in enum order. For example, two waves and an
    // AVI give {kSound, kSound, kSound, kVideo}, which becomes {kSound, kVideo}.
    std::sort(modules.begin(), modules.end());
    modules.erase(std::unique(modules.begin(), modules.end()), modules.end());
    media.pages = SceneNeedsWebHosts(commands);
    return media;
}

}  // namespace skenvara
