#pragma once
// What the MP3 converter needs of libmpg123. The screen saver loads it as a module only when a scene
// plays an MP3, and the builder in the same way; the tests link it.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace skenvara {

// One feed-mode decoding stream to 8-bit unsigned PCM.
class Mp3Decoder {
public:
    virtual ~Mp3Decoder() = default;
    // Feeds `data` and appends every sample it completes to `out`; false, with the library's code in
    // `error`, on a decoder failure.
    virtual bool Decode(std::span<const uint8_t> data, std::vector<uint8_t>& out, int& error) = 0;
};

class Mp3Library {
public:
    virtual ~Mp3Library() = default;
    // Whether the library has a decoder at all.
    virtual bool has_decoder() = 0;
    // A stream giving `channels` (1 or 2) at `rate`, which is the source's rate or, `halved`, its half;
    // null with the library's code in `error` when it does not open.
    virtual std::unique_ptr<Mp3Decoder> Open(int rate, int channels, bool halved, int& error) = 0;
};

// The library, loaded on the first call; null (and said once on stderr) when it cannot be had.
Mp3Library* Mp3LibraryHere();

}  // namespace skenvara

extern "C" skenvara::Mp3Library* skenvara_mp3_module();
