#include "platform/video/sound_file.h"

#include <algorithm>
#include <cstring>

#include "platform/video/av_input.h"

namespace skenvara {

struct SoundFile::Impl {
    AvInput input;
    AvSoundDecoder sound;
    AVPacket* packet = nullptr;
    bool draining = false;

    ~Impl() { av_packet_free(&packet); }
};

SoundFile::SoundFile() = default;
SoundFile::~SoundFile() = default;

bool SoundFile::OpenMemory(std::span<const uint8_t> bytes) {
    impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    auto fail = [&](std::string why) {
        error_ = std::move(why);
        impl_.reset();
        return false;
    };
    if (!d.input.OpenMemory(bytes, error_)) {
        impl_.reset();
        return false;
    }
    if (!d.sound.Open(d.input.format(), -1)) return fail("no sound that can be decoded");
    d.packet = av_packet_alloc();
    if (!d.packet) return fail("out of memory");
    // Pictures and everything else are skipped by the reader without being handed over.
    AVFormatContext* format = d.input.format();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != d.sound.stream()) format->streams[i]->discard = AVDISCARD_ALL;
    error_.clear();
    return true;
}

bool SoundFile::Next(std::vector<uint8_t>& out) {
    if (!impl_) return false;
    Impl& d = *impl_;
    const size_t before = out.size();
    while (out.size() == before) {
        if (d.draining) return false;
        if (av_read_frame(d.input.format(), d.packet) < 0) {
            // The end of the data (or data that cannot be read further): the decoder gives what it holds.
            d.sound.Decode(nullptr, out);
            d.draining = true;
            continue;
        }
        if (d.packet->stream_index == d.sound.stream()) d.sound.Decode(d.packet, out);
        av_packet_unref(d.packet);
    }
    return true;
}

bool SoundFile::Rewind() {
    if (!impl_) return false;
    Impl& d = *impl_;
    AVFormatContext* format = d.input.format();
    if (av_seek_frame(format, d.sound.stream(), 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
    d.sound.Flush();
    d.draining = false;
    return true;
}

SoundFileVoice::SoundFileVoice(std::span<const uint8_t> bytes, bool loop) : loop_(loop) {
    ok_ = file_.OpenMemory(bytes);
    // Sound that opens but never decodes would only show as silence.
    if (ok_) {
        ok_ = file_.Next(pending_);
        if (!ok_) error_ = "no sound that can be decoded";
    } else {
        error_ = file_.error();
    }
    sounded_this_round_ = ok_;
}

size_t SoundFileVoice::Fill(uint8_t* out, size_t bytes) {
    if (!ok_) return 0;
    size_t written = 0;
    while (written < bytes) {
        if (position_ == pending_.size()) {
            pending_.clear();
            position_ = 0;
            if (file_.Next(pending_)) {
                sounded_this_round_ = true;
                continue;
            }
            // A round without sound would repeat for ever without a sound.
            if (!loop_ || !sounded_this_round_ || !file_.Rewind()) break;
            sounded_this_round_ = false;
            continue;
        }
        const size_t n = std::min(bytes - written, pending_.size() - position_);
        std::memcpy(out + written, pending_.data() + position_, n);
        written += n;
        position_ += n;
    }
    return written;
}

}  // namespace skenvara
