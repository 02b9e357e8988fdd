#pragma once
// RIFF WAVE sounds held in memory, plain or extensible: integer PCM of 8 to 32 bits, 32- and 64-bit float,
// IMA and MS ADPCM, mu-law and A-law. SDL's reader reads all but 64-bit float.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/sound_format.h"

namespace skenvara {

// The sound's samples in `to`; nullopt when the bytes are not a wave sound of those encodings, hold no
// samples, or declare a rate or channel count that the converter does not take (PcmConverter).
std::optional<std::vector<uint8_t>> DecodeWave(std::span<const uint8_t> wave, SoundFormat to = kOutputFormat);

}  // namespace skenvara
