#include "platform/audio/pcm_converter.h"

#include <SDL.h>

#include <limits>

namespace skenvara {

namespace {
SDL_AudioFormat SdlType(SampleType type) {
    switch (type) {
        case SampleType::U8:
            return AUDIO_U8;
        case SampleType::S16:
            return AUDIO_S16SYS;
        case SampleType::F32:
            break;
    }
    return AUDIO_F32SYS;
}
}  // namespace

PcmConverter::PcmConverter(SoundFormat from, SoundFormat to) {
    stream_ = SDL_NewAudioStream(SdlType(from.type), static_cast<Uint8>(from.channels), from.rate,
                                 SdlType(to.type), static_cast<Uint8>(to.channels), to.rate);
}

PcmConverter::~PcmConverter() {
    if (stream_) SDL_FreeAudioStream(stream_);
}

bool PcmConverter::Drain(std::vector<uint8_t>& out) {
    const int available = SDL_AudioStreamAvailable(stream_);
    if (available <= 0) return true;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(available));
    const int got = SDL_AudioStreamGet(stream_, out.data() + start, available);
    out.resize(start + static_cast<size_t>(got > 0 ? got : 0));
    return got >= 0;
}

bool PcmConverter::Put(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    if (!stream_) return false;
    constexpr size_t kPiece = size_t(1) << 20;
    while (!in.empty()) {
        const size_t n = std::min(in.size(), kPiece);
        if (SDL_AudioStreamPut(stream_, in.data(), static_cast<int>(n)) != 0) return false;
        if (!Drain(out)) return false;
        in = in.subspan(n);
    }
    return true;
}

bool PcmConverter::Flush(std::vector<uint8_t>& out) {
    if (!stream_ || SDL_AudioStreamFlush(stream_) != 0) return false;
    return Drain(out);
}

std::vector<uint8_t> ConvertPcm(std::span<const uint8_t> in, SoundFormat from, SoundFormat to) {
    std::vector<uint8_t> out;
    if (from == to) return {in.begin(), in.end()};
    PcmConverter converter(from, to);
    if (!converter.Put(in, out) || !converter.Flush(out)) return {};
    return out;
}

}  // namespace skenvara
