#include <algorithm>
#include <optional>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/video/av_input.h"
#include "platform/video/ffmpeg_decoders.h"
#include "platform/video/video_file.h"

namespace skenvara {

namespace {
// Rows of a picture converted between two looks at the cancel check: the first conversion of a picture of
// the largest size writes 256 MiB of fresh memory, which takes seconds on a slow machine.
constexpr int kConvertBandRows = 256;
}  // namespace

struct FfmpegVideoState {
    AvInput input;
    AvSoundDecoder sound;
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // The converter writes pixels in groups and runs past the end of a row (by a pixel at an odd width,
    // more on some paths), also past the last one: it writes into a picture with FFmpeg's own row and end
    // padding, which the caller's surface then views.
    AVFrame* converted_picture = nullptr;
    int video_stream = -1;
    AVRational time_base{1, 1};
    int64_t start = 0;
    double frame_seconds = 0.04;
    double last_seconds = -1;
    bool draining = false;

    ~FfmpegVideoState() {
        av_frame_free(&converted_picture);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&video);
    }

    // Converts `f` into the picture in bands of rows, asking `cancel` before each; false when it said stop.
    bool Convert(const AVFrame* f, const CancelCheck* cancel) {
        AVFrame* out = converted_picture;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
        // A palette (the second plane) or a bit stream is no band of rows: such pictures go whole.
        if (!desc ||
            (desc->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL))) {
            if (cancel && Cancelled(*cancel)) return false;
            sws_scale(scaler, f->data, f->linesize, 0, f->height, out->data, out->linesize);
            return true;
        }
        for (int y = 0; y < f->height; y += kConvertBandRows) {
            if (cancel && Cancelled(*cancel)) return false;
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
};

namespace {

class FfmpegVideoDecoder : public VideoDecoder {
public:
    FfmpegVideoDecoder(int threads, const CancelCheck* cancel) : threads_(threads), cancel_(cancel) {
        d_.input.set_cancel(cancel);
    }
    bool Open(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
        const bool opened = path.empty() ? d_.input.OpenMemory(bytes, error) : d_.input.OpenPath(path, error);
        return opened && Setup(error);
    }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool has_sound() const override { return d_.sound.stream() >= 0; }
    double frame_seconds() const override { return d_.frame_seconds; }
    VideoStep Next(Surface& picture, double& seconds, std::vector<uint8_t>* sound,
                   std::string& error) override;
    bool Rewind() override;

private:
    bool Setup(std::string& error);
    bool Stopped() const { return cancel_ && Cancelled(*cancel_); }

    FfmpegVideoState d_;
    int threads_;
    const CancelCheck* cancel_;
    int width_ = 0;
    int height_ = 0;
};

bool FfmpegVideoDecoder::Setup(std::string& error) {
    FfmpegVideoState& d = d_;
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    AVFormatContext* format = d.input.format();
    const AVCodec* codec = nullptr;
    d.video_stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d.video_stream < 0 || !codec) return fail("no picture that can be decoded");
    AVStream* stream = format->streams[d.video_stream];
    const AVCodecParameters* params = stream->codecpar;
    if (params->width <= 0 || params->height <= 0 || params->width > VideoFile::kMaxSide ||
        params->height > VideoFile::kMaxSide)
        return fail("picture size out of range");
    d.video = avcodec_alloc_context3(codec);
    if (!d.video || avcodec_parameters_to_context(d.video, params) < 0) return fail("out of memory");
    d.video->thread_count = threads_;
    // A header later in the stream may name another size: the decoder refuses one beyond the limit.
    d.video->max_pixels = VideoFile::kMaxPixels;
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
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) d.frame_seconds = av_q2d(av_inv_q(rate));
    d.sound.Open(format, d.video_stream);
    width_ = params->width;
    height_ = params->height;
    error.clear();
    return true;
}

VideoStep FfmpegVideoDecoder::Next(Surface& picture, double& seconds, std::vector<uint8_t>* sound,
                                   std::string& error) {
    FfmpegVideoState& d = d_;
    for (;;) {
        if (Stopped()) {
            error = "stopped";
            return VideoStep::Failed;
        }
        const int received = avcodec_receive_frame(d.video, d.frame);
        if (received == AVERROR_EOF) return VideoStep::End;
        if (received == 0) {
            AVFrame* f = d.frame;
            const bool usable = f->width > 0 && f->height > 0 && f->width <= VideoFile::kMaxSide &&
                                f->height <= VideoFile::kMaxSide;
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
                error = "stopped";
                return VideoStep::Failed;
            }
            AVFrame* out = d.converted_picture;
            std::optional<Surface> view =
                Surface::Wrap(reinterpret_cast<Pixel*>(out->data[0]), width_, height_,
                              out->linesize[0] / static_cast<int>(sizeof(Pixel)));
            if (!view) {
                av_frame_unref(f);
                return VideoStep::Failed;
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
            return VideoStep::Picture;
        }
        if (received != AVERROR(EAGAIN)) return VideoStep::Failed;
        if (d.draining) return VideoStep::End;
        if (av_read_frame(d.input.format(), d.packet) < 0) {
            // The end of the data (or data that cannot be read further): the decoder gives what it holds.
            avcodec_send_packet(d.video, nullptr);
            d.draining = true;
            continue;
        }
        if (d.packet->stream_index == d.video_stream) {
            // A damaged packet is dropped; the pictures after it may still decode.
            avcodec_send_packet(d.video, d.packet);
        } else if (d.packet->stream_index == d.sound.stream() && sound) {
            d.sound.Decode(d.packet, *sound);
        }
        av_packet_unref(d.packet);
    }
}

bool FfmpegVideoDecoder::Rewind() {
    FfmpegVideoState& d = d_;
    AVFormatContext* format = d.input.format();
    if (av_seek_frame(format, d.video_stream, d.start, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE) < 0)
        return false;
    avcodec_flush_buffers(d.video);
    d.sound.Flush();
    d.draining = false;
    d.last_seconds = -1;
    return true;
}

}  // namespace

std::unique_ptr<VideoDecoder> OpenFfmpegVideo(const std::string& path, std::span<const uint8_t> bytes,
                                              int threads, const CancelCheck* cancel, std::string& error) {
    auto decoder = std::make_unique<FfmpegVideoDecoder>(threads, cancel);
    if (!decoder->Open(path, bytes, error)) return nullptr;
    return decoder;
}

}  // namespace skenvara
