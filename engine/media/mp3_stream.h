#pragma once
// One pass of MP3 bytes through the converter into the sound output, block by block with at most two
// converted blocks queued, as a wave output device takes buffers. A stop event ends it within one output
// buffer.
#include <atomic>
#include <memory>
#include <span>

#include "engine/media/acm_converter.h"
#include "engine/media/mp3_file.h"
#include "platform/audio/sound_output.h"
#include "platform/audio/stream_voice.h"
#include "platform/sync/event.h"

namespace skenvara {

class CMp3Stream {
public:
    explicit CMp3Stream(SoundOutput* output) : output_(output) {}
    ~CMp3Stream() { CloseWaveOut(); }
    CMp3Stream(const CMp3Stream&) = delete;
    CMp3Stream& operator=(const CMp3Stream&) = delete;

    // The player's events; they must outlive the stream's plays.
    void SetEvents(ManualResetEvent* started, ManualResetEvent* finished, ManualResetEvent* stop);

    // Attaches the bytes, scans for the first frame and plays; false on any failure.
    bool PlayMemory(std::span<const uint8_t> data);
    // Plays the attached, scanned data to its end or until the stop event; false when it could not start
    // or a block failed to convert.
    bool Play();
    // Converts the next source block and queues its PCM; false on a failure.
    bool QueueNextBuffer();
    // The output has played one queued block (or let it go).
    void WaveOutProc();
    // Lets the output's voice go; true when there was one.
    bool CloseWaveOut();

    // Whether the data converts: -1 when no output can run, 0 when it has no frame or the first blocks
    // do not convert to sound, 1 when they do. Nothing is heard.
    int TestDecode(std::span<const uint8_t> data);

    // PCM bytes the last play queued (0: it made no sound).
    size_t played_bytes() const { return played_bytes_; }

private:
    bool OpenConverter();
    // Converts the next source block into the converter's target; false on a failure.
    bool ConvertNextBlock();

    SoundOutput* output_;
    std::atomic<int> pending_{0};
    bool all_data_read_ = false;
    ManualResetEvent buffer_done_;
    ManualResetEvent* started_ = nullptr;
    ManualResetEvent* finished_ = nullptr;
    ManualResetEvent* stop_ = nullptr;
    CAcmConverter converter_;
    CMp3File file_;
    size_t consumed_ = 0;
    size_t played_bytes_ = 0;
    MpegLayer3Format source_format_;
    SoundFormat target_format_;
    std::shared_ptr<StreamVoice> voice_;
};

// True only when no sound output can run at all (neither a device nor the silent clock).
bool IsSoundDeviceBusy(const SoundOutput* output);

}  // namespace skenvara
