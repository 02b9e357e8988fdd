#include "platform/video/video_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/audio/sound_format.h"

namespace skenvara {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;

// Rows of a picture converted between two looks at the cancel check: the first conversion of a picture of
// the largest size writes 256 MiB of fresh memory, which takes seconds on a slow machine.
constexpr int kConvertBandRows = 256;

// FFmpeg's own log would write every complaint about a broken file to stderr; failures come back here.
void QuietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct MemorySource {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

int ReadMemory(void* opaque, uint8_t* buffer, int size) {
    auto* source = static_cast<MemorySource*>(opaque);
    const size_t left = source->bytes.size() - source->position;
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(std::max(size, 0)));
    std::memcpy(buffer, source->bytes.data() + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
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

}  // namespace

struct VideoFile::Impl {
    const CancelCheck* cancel = nullptr;  // the file's, asked by the container's reads through Interrupted
    MemorySource memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // The converter writes pixels in groups and runs past the end of a row (by a pixel at an odd width,
    // more on some paths), also past the last one: it writes into a picture with FFmpeg's own row and end
    // padding, which the caller's surface then views.
    AVFrame* converted_picture = nullptr;
    int video_stream = -1;
    int audio_stream = -1;
    AVRational time_base{1, 1};
    int64_t start = 0;
    double frame_seconds = 0.04;
    double last_seconds = -1;
    bool draining = false;
    std::vector<uint8_t> converted;

    ~Impl() {
        av_frame_free(&converted_picture);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Converts `f` into the picture in bands of rows, asking `cancel` before each; false when it said stop.
    bool Convert(const AVFrame* f, const CancelCheck& cancel) {
        AVFrame* out = converted_picture;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
        // A palette (the second plane) or a bit stream is no band of rows: such pictures go whole.
        if (!desc ||
            (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL))) {
            if (Cancelled(cancel)) return false;
            sws_scale(scaler, f->data, f->linesize, 0, f->height, out->data, out->linesize);
            return true;
        }
        for (int y = 0; y < f->height; y += kConvertBandRows) {
            if (Cancelled(cancel)) return false;
            const uint8_t* band[AV_NUM_DATA_POINTERS] = {};
            for (int i = 0; i < 4 && f->data[i]; ++i) {
                const int shift = i == 1 || i == 2 ? desc->log2_chroma_h : 0;
                band[i] = f->data[i] + static_cast<ptrdiff_t>(y >> shift) * f->linesize[i];
            }
            sws_scale(scaler, band, f->linesize, y, std::min(kConvertBandRows, f->height - y), out->data,
                      out->linesize);
        }
        return true;
    }

    // Decodes what `packet` holds of the sound stream and appends it in the output's format.
    void DecodeSound(std::vector<uint8_t>& out) {
        if (avcodec_send_packet(audio, packet) < 0) return;
        while (avcodec_receive_frame(audio, frame) == 0) {
            const int wanted = swr_get_out_samples(resampler, frame->nb_samples);
            if (wanted > 0) {
                const size_t frame_bytes = static_cast<size_t>(kOutputFormat.bytes_per_frame());
                converted.resize(static_cast<size_t>(wanted) * frame_bytes);
                uint8_t* planes[1] = {converted.data()};
                const int got =
                    swr_convert(resampler, planes, wanted, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
                if (got > 0)
                    out.insert(
                        out.end(), converted.begin(),
                        converted.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(got) * frame_bytes));
            }
            av_frame_unref(frame);
        }
    }

    // Beyond any real recording; a damaged header's rate of millions makes the resampler's set-up run for
    // many seconds, so such sound is left out as unreadable.
    static constexpr int kMaxSoundRate = 384000;
    static constexpr int kMaxSoundChannels = 32;

    // The container's interrupt callback: a read or a probe that it stops fails at once.
    static int Interrupted(void* opaque) {
        const auto* impl = static_cast<const Impl*>(opaque);
        return impl->cancel && Cancelled(*impl->cancel) ? 1 : 0;
    }

    // A context for the container, with the cancel check as its interrupt; null when out of memory.
    bool MakeFormat() {
        format = avformat_alloc_context();
        if (!format) return false;
        format->interrupt_callback.callback = Interrupted;
        format->interrupt_callback.opaque = this;
        return true;
    }

    bool OpenSound() {
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video_stream, &codec, 0);
        if (index < 0 || !codec) return false;
        audio = avcodec_alloc_context3(codec);
        if (!audio || avcodec_parameters_to_context(audio, format->streams[index]->codecpar) < 0 ||
            avcodec_open2(audio, codec, nullptr) < 0 || audio->ch_layout.nb_channels <= 0 ||
            audio->ch_layout.nb_channels > kMaxSoundChannels || audio->sample_rate <= 0 ||
            audio->sample_rate > kMaxSoundRate) {
            avcodec_free_context(&audio);
            return false;
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOutputFormat.rate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            avcodec_free_context(&audio);
            return false;
        }
        audio_stream = index;
        return true;
    }
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

void VideoFile::Close() {
    impl_.reset();
    width_ = height_ = 0;
}

bool VideoFile::is_open() const {
    return impl_ != nullptr;
}

bool VideoFile::has_sound() const {
    return impl_ && impl_->audio_stream >= 0;
}

double VideoFile::frame_seconds() const {
    return impl_ ? impl_->frame_seconds : 0;
}

void VideoFile::set_cancel(CancelCheck cancel) {
    cancel_ = std::move(cancel);
}

bool VideoFile::Open(const std::string& path) {
    Close();
    QuietLibraries();
    impl_ = std::make_unique<Impl>();
    impl_->cancel = &cancel_;
    if (!impl_->MakeFormat()) {
        error_ = "out of memory";
        impl_.reset();
        return false;
    }
    // On failure the library frees the context it was given.
    const int result = avformat_open_input(&impl_->format, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        error_ = path + ": " + (Cancelled(cancel_) ? std::string("stopped") : ErrorText(result));
        impl_.reset();
        return false;
    }
    return Setup();
}

bool VideoFile::OpenMemory(std::span<const uint8_t> bytes) {
    Close();
    QuietLibraries();
    impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    d.cancel = &cancel_;
    d.memory.bytes = bytes;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer)
        d.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &d.memory, ReadMemory, nullptr, SeekMemory);
    if (!d.io) av_free(buffer);
    if (!d.io || !d.MakeFormat()) {
        error_ = "out of memory";
        impl_.reset();
        return false;
    }
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure the library frees the context it was given.
    const int result = avformat_open_input(&d.format, nullptr, nullptr, nullptr);
    if (result < 0) {
        error_ = Cancelled(cancel_) ? std::string("stopped") : ErrorText(result);
        impl_.reset();
        return false;
    }
    return Setup();
}

bool VideoFile::Setup() {
    Impl& d = *impl_;
    auto fail = [&](std::string why) {
        error_ = std::move(why);
        impl_.reset();
        return false;
    };
    // The probe decodes pictures to learn what the headers leave open: every stream's decoder is told the
    // size limit first, so that a header claiming a larger picture fails there instead of allocating it.
    std::vector<AVDictionary*> options(d.format->nb_streams, nullptr);
    // One decoder thread: each further one would hold pictures of its own.
    for (AVDictionary*& o : options) {
        av_dict_set_int(&o, "max_pixels", kMaxPixels, 0);
        av_dict_set_int(&o, "threads", 1, 0);
    }
    const int probed = avformat_find_stream_info(d.format, options.empty() ? nullptr : options.data());
    for (AVDictionary*& o : options) av_dict_free(&o);
    if (Cancelled(cancel_)) return fail("stopped");
    if (probed < 0) return fail("no stream can be read");
    const AVCodec* codec = nullptr;
    d.video_stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.video_stream < 0 || !codec) return fail("no picture that can be decoded");
    AVStream* stream = d.format->streams[d.video_stream];
    const AVCodecParameters* params = stream->codecpar;
    if (params->width <= 0 || params->height <= 0 || params->width > kMaxSide || params->height > kMaxSide)
        return fail("picture size out of range");
    d.video = avcodec_alloc_context3(codec);
    if (!d.video || avcodec_parameters_to_context(d.video, params) < 0) return fail("out of memory");
    d.video->thread_count = threads_;
    // A header later in the stream may name another size: the decoder refuses one beyond the limit.
    d.video->max_pixels = kMaxPixels;
    if (avcodec_open2(d.video, codec, nullptr) < 0) return fail("the picture decoder does not open");
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    d.converted_picture = av_frame_alloc();
    if (!d.packet || !d.frame || !d.converted_picture) return fail("out of memory");
    d.converted_picture->format = AV_PIX_FMT_BGRA;
    d.converted_picture->width = params->width;
    d.converted_picture->height = params->height;
    if (av_frame_get_buffer(d.converted_picture, 0) < 0) return fail("out of memory");
    d.time_base = stream->time_base;
    d.start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational rate = av_guess_frame_rate(d.format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) d.frame_seconds = av_q2d(av_inv_q(rate));
    d.OpenSound();
    width_ = params->width;
    height_ = params->height;
    error_.clear();
    return true;
}

VideoFile::Step VideoFile::Next(Surface& picture, double& seconds, std::vector<uint8_t>* sound) {
    if (!impl_) return Step::Failed;
    Impl& d = *impl_;
    for (;;) {
        if (Cancelled(cancel_)) {
            error_ = "stopped";
            return Step::Failed;
        }
        const int received = avcodec_receive_frame(d.video, d.frame);
        if (received == AVERROR_EOF) return Step::End;
        if (received == 0) {
            AVFrame* f = d.frame;
            const bool usable =
                f->width > 0 && f->height > 0 && f->width <= kMaxSide && f->height <= kMaxSide;
            if (usable)
                d.scaler = sws_getCachedContext(d.scaler, f->width, f->height,
                                                static_cast<AVPixelFormat>(f->format), width_, height_,
                                                AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (!usable || !d.scaler) {
                // A picture this decoder gave but that cannot be converted: the next one may do.
                av_frame_unref(f);
                continue;
            }
            if (!d.Convert(f, cancel_)) {
                av_frame_unref(f);
                error_ = "stopped";
                return Step::Failed;
            }
            AVFrame* out = d.converted_picture;
            std::optional<Surface> view =
                Surface::Wrap(reinterpret_cast<Pixel*>(out->data[0]), width_, height_,
                              out->linesize[0] / static_cast<int>(sizeof(Pixel)));
            if (!view) {
                av_frame_unref(f);
                return Step::Failed;
            }
            picture = std::move(*view);
            const int64_t stamp = f->best_effort_timestamp;
            double at = stamp != AV_NOPTS_VALUE ? static_cast<double>(stamp - d.start) * av_q2d(d.time_base)
                                                : d.last_seconds + d.frame_seconds;
            // A picture is never due before the one before it.
            at = std::max({at, d.last_seconds, 0.0});
            d.last_seconds = at;
            seconds = at;
            av_frame_unref(f);
            return Step::Picture;
        }
        if (received != AVERROR(EAGAIN)) return Step::Failed;
        if (d.draining) return Step::End;
        if (av_read_frame(d.format, d.packet) < 0) {
            // The end of the data (or data that cannot be read further): the decoder gives what it holds.
            avcodec_send_packet(d.video, nullptr);
            d.draining = true;
            continue;
        }
        if (d.packet->stream_index == d.video_stream) {
            // A damaged packet is dropped; the pictures after it may still decode.
            avcodec_send_packet(d.video, d.packet);
        } else if (d.packet->stream_index == d.audio_stream && sound) {
            d.DecodeSound(*sound);
        }
        av_packet_unref(d.packet);
    }
}

bool VideoFile::Rewind() {
    if (!impl_) return false;
    Impl& d = *impl_;
    if (av_seek_frame(d.format, d.video_stream, d.start, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(d.format, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
    avcodec_flush_buffers(d.video);
    if (d.audio) avcodec_flush_buffers(d.audio);
    d.draining = false;
    d.last_seconds = -1;
    return true;
}

}  // namespace skenvara
