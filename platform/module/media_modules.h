#pragma once
// The media libraries as a whole: which there are, and whether each can be had here. A program that
// carries them as modules loads one on its first use (SoundLibraryHere and the others); the check of an
// installed screen saver loads the ones its scene needs at once, to say what is missing.
#include <string>

namespace skenvara {

enum class MediaModule { kSound, kMp3, kMidi, kVideo };

// Loads `module` if it is not yet loaded; "" when it can be had, else why not (the missing library by its
// file name).
std::string MediaModuleError(MediaModule module);

}  // namespace skenvara
