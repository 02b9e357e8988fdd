#pragma once
// The FFmpeg decoders behind VideoLibrary. Internal to the video module.
#include "platform/video/video_library.h"

namespace skenvara {

std::unique_ptr<VideoDecoder> OpenFfmpegVideo(const std::string& path, std::span<const uint8_t> bytes,
                                              int threads, const CancelCheck* cancel, std::string& error);
std::unique_ptr<SoundDecoder> OpenFfmpegSound(std::span<const uint8_t> bytes, std::string& error);

}  // namespace skenvara
