#include "platform/audio/wave_decoder.h"

#include <SDL.h>

#include <limits>

#include "platform/audio/pcm_converter.h"

namespace skenvara {

namespace {
std::optional<SoundFormat> FormatOf(const SDL_AudioSpec& spec) {
    SoundFormat format;
    format.rate = spec.freq;
    format.channels = spec.channels;
    switch (spec.format) {
        case AUDIO_U8:
            format.type = SampleType::U8;
            break;
        case AUDIO_S16SYS:
            format.type = SampleType::S16;
            break;
        case AUDIO_F32SYS:
            format.type = SampleType::F32;
            break;
        default:
            return std::nullopt;  // SDL's reader yields only these on this machine's byte order
    }
    if (format.rate <= 0 || format.channels <= 0) return std::nullopt;
    return format;
}
}  // namespace

std::optional<std::vector<uint8_t>> DecodeWave(std::span<const uint8_t> wave, SoundFormat to) {
    if (wave.empty() || wave.size() > size_t(std::numeric_limits<int>::max())) return std::nullopt;
    SDL_RWops* rw = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    if (!rw) return std::nullopt;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    if (const auto from = FormatOf(spec); from && length > 0) {
        std::vector<uint8_t> pcm = ConvertPcm({samples, length}, *from, to);
        if (!pcm.empty()) result = std::move(pcm);
    }
    SDL_FreeWAV(samples);
    return result;
}

}  // namespace skenvara
