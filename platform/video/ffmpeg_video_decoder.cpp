#include <algorithm>
#include <atomic>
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

// The bytes that the decoder's pictures hold at once, held to a limit: every buffer the decoder asks for
// is counted until the decoder and the caller have let go of it.
struct FrameBudget {
    std::atomic<int64_t> held{0};
    std::atomic<bool> refused{false};
    // Whether a picture may be decoded from the one before it: the decoder then holds two of a size at
    // the least, and a picture is refused unless there is room for two of its size.
    bool references = true;
};

struct CountedBuffer {
    AVBufferRef* inner;
    FrameBudget* budget;
};

void ReleaseCounted(void* opaque, uint8_t*) {
    auto* counted = static_cast<CountedBuffer*>(opaque);
    counted->budget->held -= static_cast<int64_t>(counted->inner->size);
    av_buffer_unref(&counted->inner);
    delete counted;
}

// Puts `buffer` behind one that gives its bytes back to the budget when it goes; false when that fails.
bool Count(AVBufferRef*& buffer, FrameBudget& budget) {
    auto* counted = new (std::nothrow) CountedBuffer{buffer, &budget};
    AVBufferRef* outer =
        counted ? av_buffer_create(buffer->data, buffer->size, ReleaseCounted, counted, 0) : nullptr;
    if (!outer) {
        delete counted;
        return false;
    }
    budget.held += static_cast<int64_t>(buffer->size);
    buffer = outer;
    return true;
}

// The bytes of a picture of the frame's size and format at the decoder's alignment, which is what the
// decoder's own allocation takes (it also clears them, so they are resident at once); 0 when unknown.
int64_t PictureBytes(AVCodecContext* context, const AVFrame* frame) {
    int width = frame->width, height = frame->height;
    int align[AV_NUM_DATA_POINTERS] = {};
    if (width <= 0 || height <= 0) return 0;
    avcodec_align_dimensions2(context, &width, &height, align);
    const int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(frame->format), width, height, 1);
    return bytes > 0 ? bytes : 0;
}

// The decoder's own allocation of a picture, refused when it would take the pictures past the budget.
int GetBudgetedBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    auto& budget = *static_cast<FrameBudget*>(context->opaque);
    const int64_t held = budget.held.load(), bytes_wanted = PictureBytes(context, frame);
    const int64_t needed =
        budget.references ? std::max(held + bytes_wanted, 2 * bytes_wanted) : held + bytes_wanted;
    if (needed > VideoFile::kMaxDecoderBytes) {
        budget.refused = true;
        return AVERROR(ENOMEM);
    }
    const int got = avcodec_default_get_buffer2(context, frame, flags);
    if (got < 0) return got;
    int64_t bytes = 0;
    for (const AVBufferRef* b : frame->buf)
        if (b) bytes += static_cast<int64_t>(b->size);
    for (int i = 0; i < frame->nb_extended_buf; ++i)
        bytes += static_cast<int64_t>(frame->extended_buf[i]->size);
    bool counted = budget.held.load() + bytes <= VideoFile::kMaxDecoderBytes;
    if (!counted) budget.refused = true;
    for (AVBufferRef*& b : frame->buf)
        if (counted && b) counted = Count(b, budget);
    for (int i = 0; counted && i < frame->nb_extended_buf; ++i)
        counted = Count(frame->extended_buf[i], budget);
    if (counted) return 0;
    av_frame_unref(frame);
    return AVERROR(ENOMEM);
}

std::string BudgetRefusal() {
    return "its pictures need more than " + std::to_string(VideoFile::kMaxDecoderBytes >> 20) +
           " MiB at once";
}

// `view` within a picture of `width` x `height`, its edges moved out to the picture's colour samples (a
// 4:2:0 picture's lie two pixels apart, and its fast conversion takes only an even number of rows); the
// whole picture when there is no view or the picture's pixels cannot be cut (a bit stream).
Rect ConvertedArea(const Rect& view, int width, int height, const AVPixFmtDescriptor* desc) {
    const Rect whole{0, 0, width, height};
    if (view.IsEmpty() || !desc || (desc->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)))
        return whole;
    Rect area = view.Intersect(whole);
    // No pixel of the picture is in view: its first ones stand for it, where nobody sees them.
    if (area.IsEmpty()) area = Rect{0, 0, 1, 1};
    const int across = (1 << desc->log2_chroma_w) - 1, down = (1 << desc->log2_chroma_h) - 1;
    area.left &= ~across;
    area.top &= ~down;
    area.right = std::min((area.right + across) & ~across, width);
    area.bottom = std::min((area.bottom + down) & ~down, height);
    return area;
}
}  // namespace

struct FfmpegVideoState {
    FrameBudget budget;  // before the decoder, which gives its pictures back to it when it goes
    AvInput input;
    AvSoundDecoder sound;
    AVCodecContext* video = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // The frame cut to the part that is converted (a reference to the decoder's pixels).
    AVFrame* cut = nullptr;
    // The converter writes pixels in groups and runs past the end of a row (by a pixel at an odd width,
    // more on some paths), also past the last one: it writes into a picture with FFmpeg's own row and end
    // padding, which the caller's surface then views. It is as large as the part converted.
    AVFrame* converted_picture = nullptr;
    Rect view;
    int video_stream = -1;
    AVRational time_base{1, 1};
    int64_t start = 0;
    double frame_seconds = 0.04;
    double last_seconds = -1;
    bool draining = false;
    // The first picture, decoded when the file was opened (its size is known only then for some streams)
    // and not yet given out, with the sound decoded before it.
    bool first_pending = false;
    std::vector<uint8_t> first_sound;

    ~FfmpegVideoState() {
        av_frame_free(&converted_picture);
        av_frame_free(&cut);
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
    void SetView(const Rect& view) override { d_.view = view; }
    VideoStep Next(Surface& picture, Point& origin, double& seconds, std::vector<uint8_t>* sound,
                   std::string& error) override;
    bool Rewind() override;

private:
    bool Setup(std::string& error);
    // Decodes up to the next picture that has a usable size, into the state's frame.
    VideoStep Receive(std::vector<uint8_t>* sound, std::string& error);
    enum class Converted { Done, Skipped, Failed };
    // Converts the part of `f` that is shown into `picture`, with that part's corner in `origin`. Skipped
    // when the converter does not take the picture's format; Failed (with `error`) when it cannot be done.
    Converted ConvertPart(AVFrame* f, Surface& picture, Point& origin, std::string& error);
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
    // A container says the size; a bare stream says it only to a decoder (0 until then).
    if (params->width < 0 || params->height < 0 || params->width > VideoFile::kMaxSide ||
        params->height > VideoFile::kMaxSide)
        return fail("picture size out of range");
    d.video = avcodec_alloc_context3(codec);
    if (!d.video || avcodec_parameters_to_context(d.video, params) < 0) return fail("out of memory");
    d.video->thread_count = threads_;
    // A header later in the stream may name another size: the decoder refuses one beyond the limit.
    d.video->max_pixels = VideoFile::kMaxPixels;
    const AVCodecDescriptor* kind = avcodec_descriptor_get(d.video->codec_id);
    d.budget.references = !(kind && (kind->props & AV_CODEC_PROP_INTRA_ONLY));
    d.video->opaque = &d.budget;
    d.video->get_buffer2 = GetBudgetedBuffer;
    if (avcodec_open2(d.video, codec, nullptr) < 0) return fail("the picture decoder does not open");
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    d.cut = av_frame_alloc();
    d.converted_picture = av_frame_alloc();
    if (!d.packet || !d.frame || !d.cut || !d.converted_picture) return fail("out of memory");
    d.time_base = stream->time_base;
    d.start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) d.frame_seconds = av_q2d(av_inv_q(rate));
    d.sound.Open(format, d.video_stream);
    // The first picture gives the size, and shows now whether the video's pictures fit their budget.
    const VideoStep first = Receive(&d.first_sound, error);
    if (first != VideoStep::Picture)
        return fail(first == VideoStep::Failed && !error.empty() ? error : "no picture that can be decoded");
    d.first_pending = true;
    width_ = d.frame->width;
    height_ = d.frame->height;
    error.clear();
    return true;
}

FfmpegVideoDecoder::Converted FfmpegVideoDecoder::ConvertPart(AVFrame* f, Surface& picture, Point& origin,
                                                              std::string& error) {
    FfmpegVideoState& d = d_;
    const AVPixelFormat format = static_cast<AVPixelFormat>(f->format);
    const Rect area = ConvertedArea(d.view, f->width, f->height, av_pix_fmt_desc_get(format));
    auto fail = [&](const char* why) {
        error = why;
        return Converted::Failed;
    };
    // The part is a reference to the decoder's pixels that starts and ends where the part does.
    av_frame_unref(d.cut);
    if (av_frame_ref(d.cut, f) < 0) return fail("out of memory");
    d.cut->crop_left = static_cast<size_t>(area.left);
    d.cut->crop_top = static_cast<size_t>(area.top);
    d.cut->crop_right = static_cast<size_t>(f->width - area.right);
    d.cut->crop_bottom = static_cast<size_t>(f->height - area.bottom);
    if (av_frame_apply_cropping(d.cut, AV_FRAME_CROP_UNALIGNED) < 0 || d.cut->width != area.Width() ||
        d.cut->height != area.Height())
        return fail("the picture cannot be cut to the part shown");
    AVFrame* out = d.converted_picture;
    if (out->width != area.Width() || out->height != area.Height() || !out->data[0]) {
        av_frame_unref(out);
        out->format = AV_PIX_FMT_BGRA;
        out->width = area.Width();
        out->height = area.Height();
        if (av_frame_get_buffer(out, 0) < 0) return fail("out of memory");
    }
    d.scaler = sws_getCachedContext(d.scaler, area.Width(), area.Height(), format, area.Width(),
                                    area.Height(), AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!d.scaler) return Converted::Skipped;
    if (!d.Convert(d.cut, cancel_)) return fail("stopped");
    std::optional<Surface> view =
        Surface::Wrap(reinterpret_cast<Pixel*>(out->data[0]), area.Width(), area.Height(),
                      out->linesize[0] / static_cast<int>(sizeof(Pixel)));
    if (!view) return fail("the picture cannot be shown");
    picture = std::move(*view);
    origin = Point{area.left, area.top};
    return Converted::Done;
}

VideoStep FfmpegVideoDecoder::Receive(std::vector<uint8_t>* sound, std::string& error) {
    FfmpegVideoState& d = d_;
    for (;;) {
        if (Stopped()) {
            error = "stopped";
            return VideoStep::Failed;
        }
        if (d.budget.refused) {
            error = BudgetRefusal();
            return VideoStep::Failed;
        }
        const int received = avcodec_receive_frame(d.video, d.frame);
        if (received == AVERROR_EOF) return VideoStep::End;
        if (received == 0) {
            const AVFrame* f = d.frame;
            if (f->width > 0 && f->height > 0 && f->width <= VideoFile::kMaxSide &&
                f->height <= VideoFile::kMaxSide)
                return VideoStep::Picture;
            // A picture this decoder gave but that cannot be shown: the next one may do.
            av_frame_unref(d.frame);
            continue;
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

VideoStep FfmpegVideoDecoder::Next(Surface& picture, Point& origin, double& seconds,
                                   std::vector<uint8_t>* sound, std::string& error) {
    FfmpegVideoState& d = d_;
    error.clear();
    for (;;) {
        VideoStep step = VideoStep::Picture;
        if (d.first_pending) {
            d.first_pending = false;
            if (sound) sound->insert(sound->end(), d.first_sound.begin(), d.first_sound.end());
            d.first_sound.clear();
        } else {
            step = Receive(sound, error);
        }
        if (step != VideoStep::Picture) return step;
        AVFrame* f = d.frame;
        const Converted converted = ConvertPart(f, picture, origin, error);
        const int64_t stamp = f->best_effort_timestamp;
        av_frame_unref(d.cut);
        av_frame_unref(f);
        if (converted == Converted::Failed) return VideoStep::Failed;
        // A picture that the converter does not take: the next one may do.
        if (converted == Converted::Skipped) continue;
        double at = stamp != AV_NOPTS_VALUE ? static_cast<double>(stamp - d.start) * av_q2d(d.time_base)
                                            : d.last_seconds + d.frame_seconds;
        // A picture is never due before the one before it.
        at = std::max({at, d.last_seconds, 0.0});
        d.last_seconds = at;
        seconds = at;
        return VideoStep::Picture;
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
    av_frame_unref(d.frame);
    d.first_pending = false;
    d.first_sound.clear();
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
