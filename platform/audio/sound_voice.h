#pragma once
// One sound that the output mixes: it hands over PCM in the output's format until it has no more. The
// output calls Fill on its own thread, never at the same time as Stopped; once the output has let a voice
// go (it ended or was stopped) it never touches it again and sets its finished event.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/sound_format.h"
#include "platform/sync/event.h"

namespace skenvara {

class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    // Writes up to `bytes` bytes (whole frames) of kOutputFormat PCM into `out`; returns how many. Fewer
    // than asked means the voice has ended.
    virtual size_t Fill(uint8_t* out, size_t bytes) = 0;
    // Told once when the output lets the voice go, on the thread that let it go.
    virtual void Stopped() {}

    // Set once the output has let the voice go.
    ManualResetEvent& finished() { return finished_; }

private:
    ManualResetEvent finished_;
};

// PCM already in the output's format, played once or looping.
class BufferVoice : public SoundVoice {
public:
    BufferVoice(std::shared_ptr<const std::vector<uint8_t>> pcm, bool loop)
        : pcm_(std::move(pcm)), loop_(loop) {}
    size_t Fill(uint8_t* out, size_t bytes) override;

private:
    std::shared_ptr<const std::vector<uint8_t>> pcm_;
    bool loop_;
    size_t position_ = 0;
};

}  // namespace skenvara
