#pragma once
// The sound output: one mixed stream per process in kOutputFormat, so that a MIDI song plays under a
// wave sound as the scene asks. It opens the device that SDL_AUDIODRIVER picks; when none opens (no sound
// card) it consumes the voices silently in real time, so that waited sounds keep their length and scenes
// their pace. Muted, it goes on consuming and writes silence.
#include <atomic>
#include <memory>

#include "platform/audio/sound_voice.h"

namespace skenvara {

class SoundOutput {
public:
    // Frames the device takes per call: the output's buffer, about 23 ms.
    static constexpr int kBufferFrames = 1024;

    // When the device opens: at once (with the sound environment as it stands now), or when a sound first
    // plays or is asked about, so that a program that plays none never loads the sound libraries.
    enum class Opening { kNow, kFirstUse };

    explicit SoundOutput(Opening opening = Opening::kNow);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // The process's output, made on the first call and opened on first use.
    static SoundOutput& Process();
    // The process's output when something has opened it, else null.
    static SoundOutput* ProcessIfOpen();
    // Closes the device now, from any thread: the process ends without waiting for the threads that play
    // into it. Whatever plays on then is not heard.
    void CloseDevice();

    // Mixes `voice` from the next buffer on until it ends or is removed.
    void Add(std::shared_ptr<SoundVoice> voice);
    // Lets `voice` go. Once this returns the output no longer reads it; at most the buffer already handed
    // to the device still sounds. Nothing happens for a voice the output does not hold.
    void Remove(const std::shared_ptr<SoundVoice>& voice);

    void SetMute(bool mute) { muted_.store(mute, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }
    // False when no device opened and the output only keeps time.
    bool has_device() const;
    // False only when neither a device nor the silent clock runs: voices then end at once.
    bool can_play() const;
    // The length of one buffer in milliseconds.
    static double buffer_ms() { return 1000.0 * kBufferFrames / kOutputFormat.rate; }

    struct Impl;

private:
    void Open() const;

    std::unique_ptr<Impl> impl_;
    std::atomic<bool> muted_{false};
};

}  // namespace skenvara
