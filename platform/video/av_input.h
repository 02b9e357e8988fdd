#pragma once
// The FFmpeg plumbing that the video and sound readers share: a demuxer over a file or over bytes held in
// memory, and a sound decoder that converts to the sound output's format. Internal to this library; the
// readers' own headers carry no FFmpeg type.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/sync/cancel_check.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace skenvara {

// FFmpeg's own log would write every complaint about a broken file to stderr; failures come back to the
// callers instead.
void QuietAvLibraries();
std::string AvErrorText(int code);

// One opened container with its stream information read.
class AvInput {
public:
    AvInput() = default;
    ~AvInput();
    AvInput(const AvInput&) = delete;
    AvInput& operator=(const AvInput&) = delete;

    // Asked by the container's reads and by the probe of its streams: a stop makes them fail at once, with
    // "stopped" as the error. Set before opening; `cancel` must outlive this object.
    void set_cancel(const CancelCheck* cancel) { cancel_ = cancel; }

    // False, with `error` saying why, when the data is no container FFmpeg reads.
    bool OpenPath(const std::string& path, std::string& error);
    // `bytes` must outlive this object.
    bool OpenMemory(std::span<const uint8_t> bytes, std::string& error);

    AVFormatContext* format() const { return format_; }

private:
    bool MakeFormat();
    bool ReadStreams(std::string& error);
    bool Stopped() const { return cancel_ && Cancelled(*cancel_); }
    // The container's interrupt callback.
    static int Interrupted(void* opaque);

    struct MemorySource {
        std::span<const uint8_t> bytes;
        size_t position = 0;
    };
    static int ReadMemory(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekMemory(void* opaque, int64_t offset, int whence);

    const CancelCheck* cancel_ = nullptr;
    MemorySource memory_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
};

// The best sound stream of an input, decoded and converted to kOutputFormat PCM.
class AvSoundDecoder {
public:
    AvSoundDecoder() = default;
    ~AvSoundDecoder();
    AvSoundDecoder(const AvSoundDecoder&) = delete;
    AvSoundDecoder& operator=(const AvSoundDecoder&) = delete;

    // Opens the sound stream that goes best with `related_stream` (-1 for none); false when there is none
    // that decodes with sane parameters.
    bool Open(AVFormatContext* format, int related_stream);
    int stream() const { return stream_; }
    // Decodes what `packet` holds and appends it to `out`.
    void Decode(const AVPacket* packet, std::vector<uint8_t>& out);
    // Drops what the decoder holds, for a seek.
    void Flush();

private:
    AVCodecContext* codec_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    std::vector<uint8_t> converted_;
};

}  // namespace skenvara
