#pragma once
// What a media file held in memory contains, as FFmpeg reads it: enough to tell a video from a sound
// whatever the file is called.
#include <cstdint>
#include <optional>
#include <span>

namespace skenvara {

struct MediaContent {
    // A moving picture: a video stream, not a still picture file nor the cover picture of a song.
    bool moving_picture = false;
    // Sound that decodes.
    bool sound = false;
    // The file is a bare MPEG audio stream (an MP3 file), which the MP3 player reads.
    bool mpeg_audio = false;
};

// nullopt when the bytes are no container that FFmpeg reads.
std::optional<MediaContent> ProbeMedia(std::span<const uint8_t> bytes);

}  // namespace skenvara
