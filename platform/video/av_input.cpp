#include "platform/video/av_input.h"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "platform/audio/sound_format.h"
#include "platform/video/video_file.h"

namespace skenvara {

namespace {
constexpr int kIoBufferBytes = 64 * 1024;

// Beyond any real recording; a damaged header's rate of millions makes the resampler's set-up run for
// many seconds, so such sound is left out as unreadable.
constexpr int kMaxSoundRate = 384000;
constexpr int kMaxSoundChannels = 32;
}  // namespace

void QuietAvLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

AvInput::~AvInput() {
    avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int AvInput::ReadMemory(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<MemorySource*>(opaque);
    const size_t left = source->bytes.size() - source->position;
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(std::max(size, 0)));
    std::memcpy(buffer, source->bytes.data() + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

int64_t AvInput::SeekMemory(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(opaque);
    const auto size = static_cast<int64_t>(source->bytes.size());
    int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<int64_t>(source->position) + offset;
            break;
        case SEEK_END:
            target = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) return AVERROR(EINVAL);
    source->position = static_cast<size_t>(target);
    return target;
}

int AvInput::Interrupted(void* opaque) {
    return static_cast<const AvInput*>(opaque)->Stopped() ? 1 : 0;
}

bool AvInput::MakeFormat() {
    format_ = avformat_alloc_context();
    if (!format_) return false;
    format_->interrupt_callback.callback = Interrupted;
    format_->interrupt_callback.opaque = this;
    return true;
}

bool AvInput::OpenPath(const std::string& path, std::string& error) {
    QuietAvLibraries();
    if (!MakeFormat()) {
        error = "out of memory";
        return false;
    }
    // On failure the library frees the context it was given.
    const int result = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        error = path + ": " + (Stopped() ? std::string("stopped") : AvErrorText(result));
        return false;
    }
    return ReadStreams(error);
}

bool AvInput::OpenMemory(std::span<const uint8_t> bytes, std::string& error) {
    QuietAvLibraries();
    memory_.bytes = bytes;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer)
        io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, &memory_, ReadMemory, nullptr, SeekMemory);
    if (!io_) av_free(buffer);
    if (!io_ || !MakeFormat()) {
        error = "out of memory";
        return false;
    }
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the library frees the context it was given.
    const int result = avformat_open_input(&format_, nullptr, nullptr, nullptr);
    if (result < 0) {
        error = Stopped() ? std::string("stopped") : AvErrorText(result);
        return false;
    }
    return ReadStreams(error);
}

bool AvInput::ReadStreams(std::string& error) {
    // The probe would decode pictures to learn what the headers leave open, several of them for H.264, in
    // decoders whose memory nothing holds to a budget (1.4 GB for a 231 KB video of 8192 x 8192 in 4:4:4
    // and 10 bits): it decodes none, and what only a picture tells (a bare stream's size) is left to the
    // video reader's own decoder. Every stream's decoder is told the size limit, and one thread.
    std::vector<AVDictionary*> options(format_->nb_streams, nullptr);
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVDictionary*& o = options[i];
        av_dict_set_int(&o, "max_pixels", VideoFile::kMaxPixels, 0);
        av_dict_set_int(&o, "threads", 1, 0);
        if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            av_dict_set(&o, "skip_frame", "all", 0);
    }
    const int probed = avformat_find_stream_info(format_, options.empty() ? nullptr : options.data());
    for (AVDictionary*& o : options) av_dict_free(&o);
    if (Stopped()) {
        error = "stopped";
        return false;
    }
    if (probed >= 0) return true;
    error = "no stream can be read";
    return false;
}

AvSoundDecoder::~AvSoundDecoder() {
    av_frame_free(&frame_);
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
}

bool AvSoundDecoder::Open(AVFormatContext* format, int related_stream) {
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, related_stream, &decoder, 0);
    if (index < 0 || !decoder) return false;
    frame_ = av_frame_alloc();
    codec_ = avcodec_alloc_context3(decoder);
    auto fail = [&] {
        swr_free(&resampler_);
        avcodec_free_context(&codec_);
        av_frame_free(&frame_);
        return false;
    };
    if (!frame_ || !codec_ || avcodec_parameters_to_context(codec_, format->streams[index]->codecpar) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0 || codec_->ch_layout.nb_channels <= 0 ||
        codec_->ch_layout.nb_channels > kMaxSoundChannels || codec_->sample_rate <= 0 ||
        codec_->sample_rate > kMaxSoundRate)
        return fail();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kOutputFormat.rate, &codec_->ch_layout,
                            codec_->sample_fmt, codec_->sample_rate, 0, nullptr) < 0)
        return fail();
    // A mono sound goes to both sides at its own level, as the wave reader plays it: left to itself the
    // resampler takes it for a centre channel and mixes it 3 dB down.
    const double to_both_sides[2] = {1.0, 1.0};
    if (codec_->ch_layout.nb_channels == 1 && swr_set_matrix(resampler_, to_both_sides, 1) < 0) return fail();
    if (swr_init(resampler_) < 0) return fail();
    stream_ = index;
    return true;
}

void AvSoundDecoder::Decode(const AVPacket* packet, std::vector<uint8_t>& out) {
    if (avcodec_send_packet(codec_, packet) < 0) return;
    while (avcodec_receive_frame(codec_, frame_) == 0) {
        const int wanted = swr_get_out_samples(resampler_, frame_->nb_samples);
        if (wanted > 0) {
            const size_t frame_bytes = static_cast<size_t>(kOutputFormat.bytes_per_frame());
            converted_.resize(static_cast<size_t>(wanted) * frame_bytes);
            uint8_t* planes[1] = {converted_.data()};
            const int got =
                swr_convert(resampler_, planes, wanted, const_cast<const uint8_t**>(frame_->extended_data),
                            frame_->nb_samples);
            if (got > 0)
                out.insert(
                    out.end(), converted_.begin(),
                    converted_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(got) * frame_bytes));
        }
        av_frame_unref(frame_);
    }
}

void AvSoundDecoder::Flush() {
    if (codec_) avcodec_flush_buffers(codec_);
}

}  // namespace skenvara
