/*
 * Copies a shared PCM buffer out piece by piece and wraps to its start when looping. position_
 * persists between calls, so each Fill resumes where the last one stopped. A short return ends the
 * voice.
 */
#include "platform/audio/sound_voice.h"

#include <algorithm>
#include <cstring>

namespace skenvara {

size_t BufferVoice::Fill(uint8_t* out, size_t bytes) {
    const std::vector<uint8_t>& pcm = *pcm_;
    size_t written = 0;
    while (written < bytes) {
        if (position_ == pcm.size()) {
            // An empty looping sound would spin here for ever.
            if (!loop_ || pcm.empty()) break;
            position_ = 0;
        }
        const size_t n = std::min(bytes - written, pcm.size() - position_);
        std::memcpy(out + written, pcm.data() + position_, n);
        written += n;
        position_ += n;
    }
    return written;
}

}  // namespace skenvara
