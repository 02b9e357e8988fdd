#pragma once
// What the video and sound file readers need of FFmpeg's libraries. The screen saver loads them as a module
// only when a scene plays a video or a sound in another container, and the builder in the same way; the
// tests link them.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas/surface.h"
#include "platform/sync/cancel_check.h"
#include "platform/video/media_probe.h"

namespace skenvara {

enum class VideoStep { Picture, End, Failed };

// One opened video file; VideoFile says what each call does.
class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool has_sound() const = 0;
    virtual double frame_seconds() const = 0;
    virtual void SetView(const Rect& view) = 0;
    virtual VideoStep Next(Surface& picture, Point& origin, double& seconds, std::vector<uint8_t>* sound,
                           std::string& error) = 0;
    virtual bool Rewind() = 0;
};

// One opened sound file; SoundFile says what each call does.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    virtual bool Next(std::vector<uint8_t>& out) = 0;
    virtual bool Rewind() = 0;
};

class VideoLibrary {
public:
    virtual ~VideoLibrary() = default;
    // The video at `path`, or held in `bytes` when `path` is empty (they must outlive the decoder);
    // `cancel` is asked as VideoFile::set_cancel says and must outlive the decoder. Null, with `error`
    // saying why, when it cannot be played.
    virtual std::unique_ptr<VideoDecoder> OpenVideo(const std::string& path, std::span<const uint8_t> bytes,
                                                    int threads, const CancelCheck* cancel,
                                                    std::string& error) = 0;
    virtual std::unique_ptr<SoundDecoder> OpenSound(std::span<const uint8_t> bytes, std::string& error) = 0;
    virtual std::optional<MediaContent> Probe(std::span<const uint8_t> bytes) = 0;
};

// The libraries, loaded on the first call; null (and said once on stderr) when they cannot be had.
VideoLibrary* VideoLibraryHere();

// What a reader says when the libraries are missing.
inline constexpr const char* kNoVideoLibraries = "the video libraries are not installed";

}  // namespace skenvara

extern "C" skenvara::VideoLibrary* skenvara_video_module();
