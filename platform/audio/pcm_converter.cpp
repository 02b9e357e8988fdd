/*
 * Converts PCM through a resampler from the loaded sound library, made only when both formats pass
 * Allowed and the library loads. Without one, ok is false and Put and Flush fail. Put feeds whole
 * frames in pieces to Convert, which sizes the output by OutRoom and trims it to what came out.
 * Flush calls Convert with no input until it gives nothing more. ConvertPcm runs Put and then
 * Flush on a fresh converter.
 */
#include "platform/audio/pcm_converter.h"

#include <algorithm>
#include <vector>

#include "platform/audio/sound_library.h"

namespace skenvara {

namespace {
bool Allowed(SoundFormat format) {
    return format.rate >= kMinPcmRate && format.rate <= kMaxPcmRate && format.channels > 0 &&
           format.channels <= kMaxPcmChannels;
}
}  // namespace

PcmConverter::PcmConverter(SoundFormat from, SoundFormat to) : from_(from), to_(to) {
    if (!Allowed(from) || !Allowed(to)) return;
    if (SoundLibrary* library = SoundLibraryHere()) resampler_ = library->MakeResampler(from, to);
}

PcmConverter::~PcmConverter() = default;

int PcmConverter::Convert(const uint8_t* in, int frames, std::vector<uint8_t>& out) {
    // A negative room is the resampler's error and is passed on unchanged.
    const int room = resampler_->OutRoom(frames);
    if (room <= 0) return room;
    const size_t start = out.size();
    const size_t frame_bytes = size_t(to_.bytes_per_frame());
    out.resize(start + size_t(room) * frame_bytes);
    const int got = resampler_->Convert(out.data() + start, room, in, frames);
    // On an error the output is trimmed back to where it started.
    out.resize(start + size_t(std::max(got, 0)) * frame_bytes);
    return got;
}

bool PcmConverter::Put(std::span<const uint8_t> in, std::vector<uint8_t>& out) {
    if (!resampler_) return false;
    // In pieces, so that what the resampler takes at once stays small.
    constexpr size_t kPieceFrames = size_t(1) << 16;
    const size_t frame_bytes = size_t(from_.bytes_per_frame());
    // A trailing partial frame is dropped: 10 bytes of 4-byte frames convert as 2 frames.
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
        // No more frames from an empty input means the resampler has handed over everything.
        if (got == 0) return true;
    }
}

std::vector<uint8_t> ConvertPcm(std::span<const uint8_t> in, SoundFormat from, SoundFormat to) {
    std::vector<uint8_t> out;
    // Equal formats are copied as they are, without a resampler, even when outside the allowed
    // rates.
    if (from == to) return {in.begin(), in.end()};
    PcmConverter converter(from, to);
    if (!converter.Put(in, out) || !converter.Flush(out)) return {};
    return out;
}

}  // namespace skenvara
