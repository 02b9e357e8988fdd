// The media libraries for the screen saver: each is a module that the program file carries and loads on
// its first use, so that only a scene that plays such media maps their libraries.
#include <string>

#include "platform/audio/midi_library.h"
#include "platform/audio/mp3_library.h"
#include "platform/audio/sound_library.h"
#include "platform/module/carried_module.h"
#include "platform/module/media_modules.h"
#include "platform/video/video_library.h"

SKENVARA_CARRIED_MODULE(sound)
SKENVARA_CARRIED_MODULE(mp3)
SKENVARA_CARRIED_MODULE(midi)
SKENVARA_CARRIED_MODULE(video)

namespace skenvara {

namespace {

// In the order of MediaModule.
CarriedModule g_modules[] = {
    {"skenvara-sound", "skenvara_sound_module", "sounds are not heard", SKENVARA_CARRIED_MODULE_BYTES(sound),
     CallModuleEntry<SoundLibrary>},
    {"skenvara-mp3", "skenvara_mp3_module", "MP3 sounds are not played", SKENVARA_CARRIED_MODULE_BYTES(mp3),
     CallModuleEntry<Mp3Library>},
    {"skenvara-midi", "skenvara_midi_module", "MIDI songs are not played",
     SKENVARA_CARRIED_MODULE_BYTES(midi), CallModuleEntry<MidiLibrary>},
    {"skenvara-video", "skenvara_video_module", "videos are not played", SKENVARA_CARRIED_MODULE_BYTES(video),
     CallModuleEntry<VideoLibrary>},
};

CarriedModule& Module(MediaModule module) {
    return g_modules[static_cast<size_t>(module)];
}

template <typename Library>
Library* LibraryOf(MediaModule module) {
    return static_cast<Library*>(Module(module).library());
}

}  // namespace

SoundLibrary* SoundLibraryHere() {
    return LibraryOf<SoundLibrary>(MediaModule::kSound);
}

Mp3Library* Mp3LibraryHere() {
    return LibraryOf<Mp3Library>(MediaModule::kMp3);
}

MidiLibrary* MidiLibraryHere() {
    return LibraryOf<MidiLibrary>(MediaModule::kMidi);
}

VideoLibrary* VideoLibraryHere() {
    return LibraryOf<VideoLibrary>(MediaModule::kVideo);
}

std::string MediaModuleError(MediaModule module) {
    return Module(module).error();
}

}  // namespace skenvara
