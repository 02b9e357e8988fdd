#pragma once
// Videos made for a test by ffmpeg from its test pattern, and ffmpeg's own decoding of them to 32-bit
// BGRA frames, the yardstick that the player's pictures must equal.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/canvas/surface.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara::test {

struct VideoSpec {
    const char* name;
    const char* codec;  // ffmpeg's encoder options
    int width;
    int height;
    int rate;
    double seconds;
    bool sound;
};

// The two kinds the player must show: MJPEG, and MPEG-4 with PCM sound.
inline constexpr VideoSpec kMjpeg{"mjpeg", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", 48, 32, 10, 1.0, false};
inline constexpr VideoSpec kMpeg4Pcm{"mpeg4", "-c:v mpeg4 -c:a pcm_s16le", 64, 48, 10, 1.0, true};
// An odd width: the conversion to 32-bit pixels writes past the end of a row there.
inline constexpr VideoSpec kMjpegOdd{"mjpeg_odd", "-c:v mjpeg -q:v 5 -pix_fmt yuvj420p", 3, 16, 10, 1.0,
                                     false};

inline void PrintTo(const VideoSpec& v, std::ostream* out) {
    *out << v.name;
}

// Makes the AVI in `folder`; "" when ffmpeg is missing.
inline std::string MakeAvi(const SoundFolder& folder, const VideoSpec& v) {
    const std::string avi = folder.File(std::string(v.name) + ".avi");
    std::string line = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(v.width) + "x" +
                       std::to_string(v.height) + ":rate=" + std::to_string(v.rate);
    if (v.sound) line += " -f lavfi -i sine=frequency=440:sample_rate=44100";
    line += " -t " + std::to_string(v.seconds) + " " + v.codec + " " + avi;
    return SoundFolder::Run(line) ? avi : "";
}

// A raw H.264 stream (Annex B) of `frames` pictures of an ffmpeg source (its test pattern, or "color" for
// black, which large sizes make quickly) in the samples of `pix_fmt` (yuv420p, yuv444p, yuv444p10le, ...),
// made by libx264 in `folder`; "" when ffmpeg or its libx264 is missing.
inline std::string MakeH264(const SoundFolder& folder, const std::string& name, int width, int height,
                            int frames, const std::string& source = "testsrc",
                            const std::string& pix_fmt = "yuv420p") {
    const std::string path = folder.File(name + ".h264");
    return SoundFolder::Run("ffmpeg -v error -y -f lavfi -i " + source + "=size=" + std::to_string(width) +
                            "x" + std::to_string(height) + ":rate=10 -frames:v " + std::to_string(frames) +
                            " -c:v libx264 -preset ultrafast -pix_fmt " + pix_fmt + " -f h264 " + path)
               ? path
               : "";
}

// ffmpeg's frames of `avi`, each as a surface of the video's size.
inline std::vector<Surface> ReferenceFrames(const SoundFolder& folder, const std::string& avi, int width,
                                            int height) {
    const std::string raw = avi + ".bgra";
    std::vector<Surface> frames;
    if (!SoundFolder::Run("ffmpeg -v error -y -i " + avi + " -pix_fmt bgra -f rawvideo " + raw))
        return frames;
    const std::vector<uint8_t> bytes = SoundFolder::Read(raw);
    const size_t frame_bytes = size_t(width) * height * 4;
    for (size_t at = 0; at + frame_bytes <= bytes.size(); at += frame_bytes) {
        Surface s(width, height);
        for (int y = 0; y < height; ++y)
            std::memcpy(s.row(y), bytes.data() + at + size_t(y) * width * 4, width * 4);
        frames.push_back(std::move(s));
    }
    return frames;
}

// Whether `shown` holds `picture` with its top left corner at (x, y).
inline bool HoldsAt(const Surface& shown, const Surface& picture, int x, int y) {
    if (x < 0 || y < 0 || x + picture.width() > shown.width() || y + picture.height() > shown.height())
        return false;
    for (int row = 0; row < picture.height(); ++row)
        if (std::memcmp(shown.row(y + row) + x, picture.row(row), size_t(picture.width()) * 4) != 0)
            return false;
    return true;
}

}  // namespace skenvara::test
