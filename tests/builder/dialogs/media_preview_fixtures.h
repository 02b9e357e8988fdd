#pragma once
// The preview tests' media: a still video of two colours side by side (left one colour, right another),
// made by ffmpeg, with ffmpeg's own decoding of its first frame as the picture the preview must show.
#include <memory>
#include <string>

#include "engine/commands/media.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_fixtures.h"

namespace skenvara::test {

constexpr int kAviWidth = 160, kAviHeight = 120;
// The halves' colours, as 0xRRGGBB; MJPEG gives them back within a few steps.
constexpr unsigned kAviLeft = 0xC04020, kAviRight = 0x20A040;

struct PreviewAvi {
    std::string path;  // "" when ffmpeg is missing
    Surface first{1, 1};
};

inline PreviewAvi MakePreviewAvi(const SoundFolder& folder) {
    PreviewAvi avi;
    const std::string path = folder.File("halves.avi");
    char line[400];
    std::snprintf(line, sizeof line,
                  "ffmpeg -v error -y -f lavfi -i color=c=0x%06X:s=%dx%d:r=10,"
                  "drawbox=x=%d:y=0:w=%d:h=%d:c=0x%06X:t=fill -t 1 -c:v mjpeg -q:v 2 -pix_fmt yuvj420p %s",
                  kAviLeft, kAviWidth, kAviHeight, kAviWidth / 2, kAviWidth / 2, kAviHeight, kAviRight,
                  path.c_str());
    if (!SoundFolder::Run(line)) return avi;
    std::vector<Surface> frames = ReferenceFrames(folder, path, kAviWidth, kAviHeight);
    if (frames.empty()) return avi;
    avi.path = path;
    avi.first = std::move(frames.front());
    return avi;
}

template <class Bytes>
std::unique_ptr<CMedia> MediaOf(MediaKind kind, const Bytes& bytes) {
    auto media = std::make_unique<CMedia>();
    media->kind = kind;
    media->data.assign(bytes.begin(), bytes.end());
    return media;
}

}  // namespace skenvara::test
