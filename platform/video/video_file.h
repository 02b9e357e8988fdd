#pragma once
// One video file opened for playing: its pictures decoded in order into 32-bit pixels at the video's own
// size, each with the time at which it is due, and the sound that comes with them converted to the sound
// output's format. Whatever container and codecs FFmpeg reads will do. Everything in the file is outside
// input: a file that does not open, has no picture or a picture larger than the caps fails cleanly.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/canvas/surface.h"
#include "platform/sync/cancel_check.h"
#include "platform/video/video_library.h"

namespace skenvara {

class VideoFile {
public:
    // Pictures larger than this on either side, or of more pixels than a square of it, are refused: by the
    // decoder itself as soon as a stream's header names the size, before it makes a picture of it.
    static constexpr int kMaxSide = 8192;
    static constexpr int64_t kMaxPixels = int64_t{kMaxSide} * kMaxSide;

    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Opens the file at `path`, or a file held in memory (`bytes` must outlive this object). False, with
    // error() saying why, when it cannot be played.
    bool Open(const std::string& path);
    bool OpenMemory(std::span<const uint8_t> bytes);
    void Close();
    bool is_open() const;
    const std::string& error() const { return error_; }

    int width() const { return width_; }
    int height() const { return height_; }
    bool has_sound() const;
    // How long one picture stands, from the stream's frame rate.
    double frame_seconds() const;
    // Asked while the file is opened and probed, between its reads and packets, and between bands of
    // rows of a picture's conversion: once it says stop, Open fails and Next gives Failed. Set before
    // Open, or while no call runs; whatever it refers to must outlive its use.
    void set_cancel(CancelCheck cancel);

    using Step = VideoStep;
    // Decodes up to the next picture and points `picture` at it (a view of this file's own picture, at the
    // video's size, valid until the next Next, Rewind or Close: copy it to keep it), with its time in
    // seconds from the start of the file in `seconds`. Sound decoded on the way is appended to `sound`
    // (kOutputFormat PCM) when it is given. End at the end of the file; Failed when the data cannot be
    // read any further, or when the cancel check said stop.
    Step Next(Surface& picture, double& seconds, std::vector<uint8_t>* sound);
    // Back to the first picture, for a repeat.
    bool Rewind();

private:
    // An empty `path` opens `bytes`.
    bool OpenFrom(const std::string& path, std::span<const uint8_t> bytes);

    std::unique_ptr<VideoDecoder> decoder_;
    CancelCheck cancel_;
    std::string error_;
    int width_ = 0;
    int height_ = 0;
    int threads_ = 1;  // decoder threads of the picture stream
};

}  // namespace skenvara
