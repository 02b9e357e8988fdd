/*
 * Plays one voice at a time through a SoundOutput. voice_ records the current voice under mutex_,
 * and Stop swaps it out and removes it from the output, which sets its finished event.
 */
#include "platform/audio/wave_player.h"

#include "platform/audio/wave_decoder.h"

namespace skenvara {

bool WavePlayer::Play(std::span<const uint8_t> wave, bool wait, bool loop, ManualResetEvent* stop) {
    // Stopping first means a failed decode still leaves nothing playing.
    Stop();
    auto pcm = DecodeWave(wave);
    if (!pcm) return false;
    PlayVoice(
        std::make_shared<BufferVoice>(std::make_shared<const std::vector<uint8_t>>(std::move(*pcm)), loop),
        wait, stop);
    return true;
}

void WavePlayer::PlayVoice(std::shared_ptr<SoundVoice> voice, bool wait, ManualResetEvent* stop) {
    Stop();
    {
        std::lock_guard lock(mutex_);
        voice_ = voice;
    }
    output_->Add(voice);
    if (!wait) return;
    if (stop)
        WaitForAny({&voice->finished(), stop});
    else
        voice->finished().Wait();
    // An unset finished event means `stop` woke the wait, so the sound is ended here.
    if (!voice->finished().IsSet()) Stop();
}

void WavePlayer::Stop() {
    std::shared_ptr<SoundVoice> voice;
    {
        std::lock_guard lock(mutex_);
        voice.swap(voice_);
    }
    if (voice) output_->Remove(voice);
}

}  // namespace skenvara
