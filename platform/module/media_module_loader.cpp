// The media libraries for the screen saver: each is a module that the program file carries and loads on
// its first use, so that only a scene that plays such media maps their libraries.
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

#include "platform/audio/midi_library.h"
#include "platform/audio/mp3_library.h"
#include "platform/audio/sound_library.h"
#include "platform/module/embedded_module.h"
#include "platform/module/media_modules.h"
#include "platform/video/video_library.h"

#define SKENVARA_CARRIED_MODULE(m)                                     \
    extern "C" const unsigned char skenvara_##m##_module_file_start[]; \
    extern "C" const unsigned char skenvara_##m##_module_file_end[];
SKENVARA_CARRIED_MODULE(sound)
SKENVARA_CARRIED_MODULE(mp3)
SKENVARA_CARRIED_MODULE(midi)
SKENVARA_CARRIED_MODULE(video)
#undef SKENVARA_CARRIED_MODULE

namespace skenvara {

namespace {

// Calls a module's entry, which returns its library.
template <typename Library>
void* CallEntry(void* entry) {
    return reinterpret_cast<Library* (*)()>(entry)();
}

struct ModuleRow {
    const char* name;
    void* (*call)(void* entry);
    const char* entry;
    // What is not played without it, for the log.
    const char* without;
    std::span<const unsigned char> bytes;
};

const ModuleRow kModules[] = {
    {"skenvara-sound",
     CallEntry<SoundLibrary>,
     "skenvara_sound_module",
     "sounds are not heard",
     {skenvara_sound_module_file_start, skenvara_sound_module_file_end}},
    {"skenvara-mp3",
     CallEntry<Mp3Library>,
     "skenvara_mp3_module",
     "MP3 sounds are not played",
     {skenvara_mp3_module_file_start, skenvara_mp3_module_file_end}},
    {"skenvara-midi",
     CallEntry<MidiLibrary>,
     "skenvara_midi_module",
     "MIDI songs are not played",
     {skenvara_midi_module_file_start, skenvara_midi_module_file_end}},
    {"skenvara-video",
     CallEntry<VideoLibrary>,
     "skenvara_video_module",
     "videos are not played",
     {skenvara_video_module_file_start, skenvara_video_module_file_end}},
};

// One module's state: loaded once, by whichever thread asks first.
struct Loaded {
    std::once_flag once;
    void* library = nullptr;
    std::string error;
};

Loaded g_loaded[std::size(kModules)];

Loaded& Load(MediaModule module) {
    const auto index = static_cast<size_t>(module);
    Loaded& loaded = g_loaded[index];
    std::call_once(loaded.once, [&loaded, &row = kModules[index]] {
        void* entry = LoadEmbeddedModuleEntry(row.name, row.bytes, row.entry, loaded.error);
        if (entry) loaded.library = row.call(entry);
        if (!loaded.library)
            std::fprintf(stderr, "skenvara: %s: %s\n", row.without,
                         loaded.error.empty() ? "the module gave no library" : loaded.error.c_str());
    });
    return loaded;
}

template <typename Library>
Library* LibraryOf(MediaModule module) {
    return static_cast<Library*>(Load(module).library);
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
    const Loaded& loaded = Load(module);
    return loaded.library ? "" : loaded.error.empty() ? "the module gave no library" : loaded.error;
}

bool MediaModulesLoaded() {
    return true;
}

}  // namespace skenvara
