/*
 * Decodes the sound of a container held in memory into kOutputFormat PCM behind the SoundDecoder
 * interface. OpenFfmpegSound returns a decoder only after Open has opened the demuxer, picked the
 * best sound stream and made the demuxer drop every other stream. Next then reads packets and
 * feeds the sound stream's ones to AvSoundDecoder until some PCM comes out, and Rewind seeks back
 * to the start so that Next reads again.
 */
#include "platform/video/av_input.h"
#include "platform/video/ffmpeg_decoders.h"

namespace skenvara {

namespace {

// Members go in reverse order: the destructor frees the packet, then the sound decoder goes, and
// the input that owns the streams goes last.
struct FfmpegSoundState {
    AvInput input;
    AvSoundDecoder sound;
    AVPacket* packet = nullptr;
    bool draining = false;

    ~FfmpegSoundState() { av_packet_free(&packet); }
};

class FfmpegSoundDecoder : public SoundDecoder {
public:
    bool Open(std::span<const uint8_t> bytes, std::string& error);
    bool Next(std::vector<uint8_t>& out) override;
    bool Rewind() override;

private:
    FfmpegSoundState d_;
};

bool FfmpegSoundDecoder::Open(std::span<const uint8_t> bytes, std::string& error) {
    FfmpegSoundState& d = d_;
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    if (!d.input.OpenMemory(bytes, error)) return false;
    if (!d.sound.Open(d.input.format(), -1)) return fail("no sound that can be decoded");
    d.packet = av_packet_alloc();
    if (!d.packet) return fail("out of memory");
    // Pictures and everything else are skipped by the reader without being handed over.
    AVFormatContext* format = d.input.format();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != d.sound.stream()) format->streams[i]->discard = AVDISCARD_ALL;
    error.clear();
    return true;
}

bool FfmpegSoundDecoder::Next(std::vector<uint8_t>& out) {
    FfmpegSoundState& d = d_;
    const size_t before = out.size();
    while (out.size() == before) {
        // After draining, a call that produces nothing returns false; the flush appends its last
        // samples on the pass that set draining, and that call still returns true.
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

bool FfmpegSoundDecoder::Rewind() {
    FfmpegSoundState& d = d_;
    AVFormatContext* format = d.input.format();
    // Tries timestamp 0 of the sound stream first, then byte 0; clearing draining lets Next read
    // packets again.
    if (av_seek_frame(format, d.sound.stream(), 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
    d.sound.Flush();
    d.draining = false;
    return true;
}

}  // namespace

std::unique_ptr<SoundDecoder> OpenFfmpegSound(std::span<const uint8_t> bytes, std::string& error) {
    auto decoder = std::make_unique<FfmpegSoundDecoder>();
    if (!decoder->Open(bytes, error)) return nullptr;
    return decoder;
}

}  // namespace skenvara
