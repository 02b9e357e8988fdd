#pragma once
// PCM formats as the sound devices and decoders describe them.
#include <cstdint>

namespace skenvara {

enum class SampleType : uint8_t { U8, S16, S32, F32 };

struct SoundFormat {
    int rate = 44100;
    int channels = 2;
    SampleType type = SampleType::S16;

    int bytes_per_sample() const { return type == SampleType::U8 ? 1 : type == SampleType::S16 ? 2 : 4; }
    int bytes_per_frame() const { return bytes_per_sample() * channels; }
    bool operator==(const SoundFormat&) const = default;
};

// The one format in which every voice reaches the output.
constexpr SoundFormat kOutputFormat{44100, 2, SampleType::S16};

}  // namespace skenvara
