#pragma once
// Plays MP3 bytes held in memory on a worker thread of its own, once or looping: the owner's handle to
// start, stop and wait. One play at a time; a new play stops the one before.
#include <atomic>
#include <memory>
#include <mutex>
#include <span>

#include "engine/media/mp3_stream.h"
#include "platform/sync/thread.h"

namespace skenvara {

// The worker of one play.
class CMP3Thread {
public:
    CMP3Thread(SoundOutput* output, std::span<const uint8_t> data, bool loop)
        : stream_(output), data_(data), loop_(loop) {}
    void SetEvents(ManualResetEvent* started, ManualResetEvent* finished, ManualResetEvent* stop);
    bool Start();
    void Join() { thread_.Join(); }
    // The thread's whole work: plays until the data ends (again and again when looping) or the stop
    // event, sets finished, and waits for the stop event.
    int InitInstance();
    // Set, before started, when the first pass made no sound without being stopped: the data does not
    // play.
    bool failed() const { return failed_.load(); }

private:
    CMp3Stream stream_;
    std::span<const uint8_t> data_;
    bool loop_;
    std::atomic<bool> failed_{false};
    ManualResetEvent* started_ = nullptr;
    ManualResetEvent* finished_ = nullptr;
    ManualResetEvent* stop_ = nullptr;
    Thread thread_;
};

class CMp3Player {
public:
    // `output` may be null: then nothing plays.
    explicit CMp3Player(SoundOutput* output) : output_(output) {}
    ~CMp3Player() { Stop(); }
    CMp3Player(const CMp3Player&) = delete;
    CMp3Player& operator=(const CMp3Player&) = delete;

    // Stops the play before and plays `data`, which must outlive the play. With `wait` it returns when the
    // play has finished, or when `cancel` (may be null) is set, which stops it; otherwise once the sound
    // has started. False when nothing plays: no output can run, or the data makes no sound.
    bool Play(std::span<const uint8_t> data, bool wait, bool loop, ManualResetEvent* cancel = nullptr);
    // Ends a running play within one output buffer and waits for its thread; safe from any thread.
    void Stop();

    ManualResetEvent& started_event() { return started_; }
    ManualResetEvent& finished_event() { return finished_; }

private:
    void StopLocked();

    SoundOutput* output_;
    std::mutex mutex_;
    std::unique_ptr<CMP3Thread> thread_;
    ManualResetEvent stop_;
    ManualResetEvent finished_;
    ManualResetEvent started_;
};

}  // namespace skenvara
