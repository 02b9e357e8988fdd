#include "platform/audio/pcm_converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace skenvara {

namespace {
AVSampleFormat AvType(SampleType type) {
    switch (type) {
        case SampleType::U8:
            return AV_SAMPLE_FMT_U8;
        case SampleType::S16:
            return AV_SAMPLE_FMT_S16;
        case SampleType::S32:
            return AV_SAMPLE_FMT_S32;
        case SampleType::F32:
            break;
    }
    return AV_SAMPLE_FMT_FLT;
}

bool Allowed(SoundFormat format) {
    return format.rate >= kMinPcmRate && format.rate <= kMaxPcmRate && format.channels > 0 &&
           format.channels <= kMaxPcmChannels;
}
}  // namespace

PcmConverter::PcmConverter(SoundFormat from, SoundFormat to) : from_(from), to_(to) {
    if (!Allowed(from) || !Allowed(to)) return;
    AVChannelLayout in_layout{}, out_layout{};
    av_channel_layout_default(&in_layout, from.channels);
    av_channel_layout_default(&out_layout, to.channels);
    bool made = swr_alloc_set_opts2(&resampler_, &out_layout, AvType(to.type), to.rate, &in_layout,
                                    AvType(from.type), from.rate, 0, nullptr) == 0;
    if (made && from.channels == 1) {
        // Mono plays at its own level on every channel, as a wave device plays it; the resampler's own
        // mix would lower it by 3 dB.
        const std::vector<double> matrix(size_t(to.channels), 1.0);
        made = swr_set_matrix(resampler_, matrix.data(), 1) == 0;
    }
    if (!made || swr_init(resampler_) < 0) swr_free(&resampler_);
    av_channel_layout_uninit(&in_layout);
    av_channel_layout_uninit(&out_layout);
}

PcmConverter::~PcmConverter() {
    swr_free(&resampler_);
}

int PcmConverter::Convert(const uint8_t* in, int frames, std::vector<uint8_t>& out) {
    const int room = swr_get_out_samples(resampler_, frames);
    if (room <= 0) return room;
    const size_t start = out.size();
    const size_t frame_bytes = size_t(to_.bytes_per_frame());
    out.resize(start + size_t(room) * frame_bytes);
    uint8_t* planes[1] = {out.data() + start};
    const uint8_t* sources[1] = {in};
    const int got = swr_convert(resampler_, planes, room, in ? sources : nullptr, frames);
    out.resize(start + size_t(std::max(got, 0)) * frame_bytes);
    return got;
}

bool PcmConverter::Put(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    if (!resampler_) return false;
    // In pieces, so that what the resampler takes at once stays small.
    constexpr size_t kPieceFrames = size_t(1) << 16;
    const size_t frame_bytes = size_t(from_.bytes_per_frame());
    for (size_t frames = in.size() / frame_bytes, at = 0; frames > 0;) {
        const size_t n = std::min(frames, kPieceFrames);
        if (Convert(in.data() + at, int(n), out) < 0) return false;
        at += n * frame_bytes;
        frames -= n;
    }
    return true;
}

bool PcmConverter::Flush(std::vector<uint8_t>& out) {
    if (!resampler_) return false;
    for (;;) {
        const int got = Convert(nullptr, 0, out);
        if (got < 0) return false;
        if (got == 0) return true;
    }
}

std::vector<uint8_t> ConvertPcm(std::span<const uint8_t> in, SoundFormat from, SoundFormat to) {
    std::vector<uint8_t> out;
    if (from == to) return {in.begin(), in.end()};
    PcmConverter converter(from, to);
    if (!converter.Put(in, out) || !converter.Flush(out)) return {};
    return out;
}

}  // namespace skenvara
