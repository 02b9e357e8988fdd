// Video against libavcodec called here, in the same run (the machine drifts between runs, so compare the
// ratio): decoding every picture of a 10 s MPEG-4 AVI and converting it to 32-bit pixels, as the player
// does for each picture it shows, against the same decoder with the same thread count and the same
// conversion (swscale to BGRA, bicubic) driven directly, the two alternating round by round. Clips of
// 1280x720 and 1920x1080.
//
//   video_bench [ROUNDS]      (default 5)
//
// Goal: within 1.2 times.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>

#include "bench/paired.h"
#include "platform/video/video_file.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using test::SoundFolder;

std::string MakeClip(const SoundFolder& folder, const std::string& size) {
    const std::string path = folder.File("clip-" + size + ".avi");
    return SoundFolder::Run("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size +
                            ":rate=25 -t 10 -c:v mpeg4 -q:v 4 " + path)
               ? path
               : "";
}

long DecodeWithVideoFile(const std::string& path) {
    VideoFile file;
    if (!file.Open(path)) return -1;
    Surface picture(file.width(), file.height());
    double seconds = 0;
    long pictures = 0;
    while (file.Next(picture, seconds, nullptr) == VideoFile::Step::Picture) ++pictures;
    return pictures;
}

// The libraries' own loop: demux, decode on one thread, convert each picture into one BGRA buffer.
long DecodeWithLibraries(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    long pictures = -1;
    const AVCodec* codec = nullptr;
    AVCodecContext* video = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    uint8_t* out[4] = {};
    int out_lines[4] = {};
    const int stream = avformat_find_stream_info(format, nullptr) < 0
                           ? -1
                           : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream >= 0 && (video = avcodec_alloc_context3(codec)) != nullptr &&
        avcodec_parameters_to_context(video, format->streams[stream]->codecpar) >= 0) {
        video->thread_count = 1;
        if (avcodec_open2(video, codec, nullptr) >= 0 &&
            av_image_alloc(out, out_lines, video->width, video->height, AV_PIX_FMT_BGRA, 32) >= 0) {
            pictures = 0;
            const auto receive = [&] {
                while (avcodec_receive_frame(video, frame) == 0) {
                    scaler = sws_getCachedContext(
                        scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                        frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, out, out_lines);
                    ++pictures;
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(video, packet) == 0) receive();
                av_packet_unref(packet);
            }
            avcodec_send_packet(video, nullptr);
            receive();
            av_freep(&out[0]);
        }
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avformat_close_input(&format);
    return pictures;
}

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    using namespace skenvara;
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (rounds < 1) {
        std::fprintf(stderr, "video_bench: usage: video_bench [ROUNDS]\n");
        return 2;
    }
    SoundFolder folder;
    for (const std::string size : {"1280x720", "1920x1080"}) {
        const std::string clip = MakeClip(folder, size);
        if (clip.empty()) {
            std::fprintf(stderr, "video_bench: ffmpeg is missing or failed\n");
            return 1;
        }
        long ours = 0, theirs = 0;
        const bench::Paired p = bench::RunPaired(
            rounds, bench::RatioKind::Time,
            [&] {
                const auto start = bench::Clock::now();
                ours = DecodeWithVideoFile(clip);
                return bench::SecondsSince(start);
            },
            [&] {
                const auto start = bench::Clock::now();
                theirs = DecodeWithLibraries(clip);
                return bench::SecondsSince(start);
            });
        if (ours != theirs || ours <= 0)
            std::printf("video %s: %ld pictures against the libraries' %ld\n", size.c_str(), ours, theirs);
        bench::PrintPaired(
            "decode and convert 10 s of " + size + " MPEG-4 (" + std::to_string(ours) + " pictures)",
            "libavcodec in-process", p, "<= 1.2");
    }
    return 0;
}
