#pragma once
// Wave sounds from memory, one at a time per player: a new play or a stop ends the one before.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "platform/audio/sound_output.h"

namespace skenvara {

class WavePlayer {
public:
    explicit WavePlayer(SoundOutput& output) : output_(&output) {}
    ~WavePlayer() { Stop(); }
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Stops the sound before, then plays `wave`, looping when asked. With `wait` it returns when the
    // sound has ended or `stop` (may be null) is set, and stops it in the second case. False, with nothing
    // playing, when the bytes are not a wave sound.
    bool Play(std::span<const uint8_t> wave, bool wait, bool loop, ManualResetEvent* stop = nullptr);
    // The same for a sound that comes as a voice of its own: it takes the place of the sound before.
    void PlayVoice(std::shared_ptr<SoundVoice> voice, bool wait, ManualResetEvent* stop = nullptr);
    // Ends the sound, if any; safe from any thread.
    void Stop();

private:
    SoundOutput* output_;
    std::mutex mutex_;
    std::shared_ptr<SoundVoice> voice_;
};

}  // namespace skenvara
