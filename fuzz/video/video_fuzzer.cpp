// The video path that sees outside bytes: opening a file from memory and decoding it to the end, with its
// sound, then once more after a rewind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/video_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace skenvara;
    VideoFile file;
    if (!file.OpenMemory({data, size})) return 0;
    Surface picture(1, 1);
    std::vector<uint8_t> sound;
    double seconds = 0;
    // Bounded, so that a stream of endless empty pictures cannot hold the fuzzer.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 500 && file.Next(picture, seconds, &sound) == VideoFile::Step::Picture; ++i) {
        }
        if (!file.Rewind()) break;
    }
    return 0;
}
