#pragma once
// A voice fed in blocks by a producer thread, in the producer's own PCM format, as a wave output device
// takes buffers: each block's done call runs once the output has taken all of it, or when the voice is
// let go with the block still queued. Blocks queued after the end mark are refused.
#include <deque>
#include <functional>
#include <mutex>

#include "platform/audio/pcm_converter.h"
#include "platform/audio/sound_voice.h"

namespace skenvara {

class StreamVoice : public SoundVoice {
public:
    explicit StreamVoice(SoundFormat source);

    bool ok() const { return converter_.ok(); }
    // Converts `pcm` and queues it; `done` (may be empty) runs on the output's thread or in Stopped.
    bool Write(std::span<const uint8_t> pcm, std::function<void()> done);
    // No more blocks: once the queue has played out the voice ends. Until then an empty queue plays
    // silence, as a starved device would.
    void EndOfData();

    size_t Fill(uint8_t* out, size_t bytes) override;
    void Stopped() override;

private:
    struct Block {
        std::vector<uint8_t> pcm;
        size_t position = 0;
        std::function<void()> done;
    };

    PcmConverter converter_;  // producer thread only
    std::mutex mutex_;
    std::deque<Block> blocks_;
    bool ended_ = false;
};

}  // namespace skenvara
