// The sound path that sees outside bytes: telling what a media file holds, and decoding its sound to the
// end from memory, then once more after a rewind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/media_probe.h"
#include "platform/video/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    ProbeMedia({data, size});
    SoundFile file;
    if (!file.OpenMemory({data, size})) return 0;
    std::vector<uint8_t> sound;
    // Bounded, so that a stream of endless small pieces cannot hold the fuzzer.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2000 && file.Next(sound); ++i) sound.clear();
        if (!file.Rewind()) break;
    }
    return 0;
}
