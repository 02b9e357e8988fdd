#pragma once
// Converts PCM from one format to another (rate, channels, sample type) with the sound library's resampler,
// in pieces: what goes in may come out later, and Flush hands over the rest, so that the whole comes out at
// the length the rates give.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/sound_format.h"

namespace skenvara {

class PcmResampler;

// The formats the converter takes. Below the lowest rate a few samples resample into minutes of sound;
// above the highest, a damaged header's rate of millions makes the resampler build filters for seconds
// and hundreds of megabytes. Past eight channels the resampler knows no layout to mix down from.
constexpr int kMinPcmRate = 1000;
constexpr int kMaxPcmRate = 384000;
constexpr int kMaxPcmChannels = 8;

class PcmConverter {
public:
    PcmConverter(SoundFormat from, SoundFormat to);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    // False when the formats are outside what the converter takes.
    bool ok() const { return resampler_ != nullptr; }
    // Appends to `out` what `in` (whole frames) converts to so far; false on a failure.
    bool Put(std::span<const uint8_t> in, std::vector<uint8_t>& out);
    // Appends the rest.
    bool Flush(std::vector<uint8_t>& out);

private:
    // Converts `frames` frames at `in` (none and null to flush) onto the end of `out`; the frames written.
    int Convert(const uint8_t* in, int frames, std::vector<uint8_t>& out);

    SoundFormat from_, to_;
    std::unique_ptr<PcmResampler> resampler_;
};

// Converts a whole sound at once; empty when it cannot.
std::vector<uint8_t> ConvertPcm(std::span<const uint8_t> in, SoundFormat from, SoundFormat to);

}  // namespace skenvara
