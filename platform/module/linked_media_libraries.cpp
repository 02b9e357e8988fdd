// The media libraries for programs that link them (the builder, the tools, the tests).
#include "platform/audio/midi_library.h"
#include "platform/audio/mp3_library.h"
#include "platform/audio/sound_library.h"
#include "platform/module/media_modules.h"
#include "platform/video/video_library.h"

namespace skenvara {

SoundLibrary* SoundLibraryHere() {
    return skenvara_sound_module();
}

Mp3Library* Mp3LibraryHere() {
    return skenvara_mp3_module();
}

MidiLibrary* MidiLibraryHere() {
    return skenvara_midi_module();
}

VideoLibrary* VideoLibraryHere() {
    return skenvara_video_module();
}

std::string MediaModuleError(MediaModule) {
    return "";
}

}  // namespace skenvara
