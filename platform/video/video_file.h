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
    // What the decoder's pictures may hold at once (the one it decodes into and those it keeps to decode
    // the next): as much as a player lets the pictures of a play keep. A video that needs more fails when
    // its decoder asks for the picture beyond it: a file of a few hundred kilobytes at the largest size in
    // 4:4:4 or 10 bits a sample needs a gigabyte.
    static constexpr int64_t kMaxDecoderBytes = int64_t{256} << 20;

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

    // The part of each picture that is shown, in the picture's own coordinates: only that part is
    // converted to 32-bit pixels (a picture larger than the window is never converted whole). Empty, or
    // not set: the whole picture. It may change between two calls of Next.
    void set_view(const Rect& view);

    using Step = VideoStep;
    // Decodes up to the next picture and points `picture` at the view's part of it (a view of this file's
    // own pixels, valid until the next Next, Rewind or Close: copy it to keep it), with that part's top
    // left corner in the whole picture in `origin` (a view may grow a little, to the picture's colour
    // samples) and the picture's time in seconds from the start of the file in `seconds`. Sound decoded on
    // the way is appended to `sound` (kOutputFormat PCM) when it is given. End at the end of the file;
    // Failed when the data cannot be read any further, when the decoder would need more memory for its
    // pictures than kMaxDecoderBytes, or when the cancel check said stop.
    Step Next(Surface& picture, Point& origin, double& seconds, std::vector<uint8_t>* sound);
    Step Next(Surface& picture, double& seconds, std::vector<uint8_t>* sound) {
        Point origin;
        return Next(picture, origin, seconds, sound);
    }
    // Back to the first picture, for a repeat.
    bool Rewind();

private:
    // An empty `path` opens `bytes`.
    bool OpenFrom(const std::string& path, std::span<const uint8_t> bytes);

    std::unique_ptr<VideoDecoder> decoder_;
    CancelCheck cancel_;
    Rect view_;
    std::string error_;
    int width_ = 0;
    int height_ = 0;
    int threads_ = 1;  // decoder threads of the picture stream
};

}  // namespace skenvara
