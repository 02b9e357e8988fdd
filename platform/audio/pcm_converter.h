#pragma once
// Converts PCM from one format to another (rate, channels, sample type) through SDL's audio stream, in
// pieces: what goes in may come out later, and Flush hands over the rest.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/sound_format.h"

struct _SDL_AudioStream;

namespace skenvara {

class PcmConverter {
public:
    PcmConverter(SoundFormat from, SoundFormat to);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    // False when SDL cannot convert between the two formats.
    bool ok() const { return stream_ != nullptr; }
    // Appends to `out` what `in` converts to so far; false on a failure.
    bool Put(std::span<const uint8_t> in, std::vector<uint8_t>& out);
    // Appends the rest.
    bool Flush(std::vector<uint8_t>& out);

private:
    bool Drain(std::vector<uint8_t>& out);
    ::_SDL_AudioStream* stream_ = nullptr;
};

// Converts a whole sound at once; empty when it cannot.
std::vector<uint8_t> ConvertPcm(std::span<const uint8_t> in, SoundFormat from, SoundFormat to);

}  // namespace skenvara
