#pragma once
// RIFF WAVE sounds held in memory, read by SDL's reader (PCM, float, IMA and MS ADPCM, mu-law, A-law).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/sound_format.h"

namespace skenvara {

// The sound's samples in `to`; nullopt when the bytes are not a wave sound SDL can read, or hold none.
std::optional<std::vector<uint8_t>> DecodeWave(std::span<const uint8_t> wave, SoundFormat to = kOutputFormat);

}  // namespace skenvara
