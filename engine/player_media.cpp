#include "engine/player_media.h"

namespace skenvara {

PlayerMedia::PlayerMedia(SoundOutput* output) : mp3_(output), midi_(output) {
    if (output) wave_ = std::make_unique<WavePlayer>(*output);
}

void PlayerMedia::StopWave() {
    if (wave_) wave_->Stop();
}

void PlayerMedia::SilenceMidi() {
    if (midi_.GetDeviceId() != 0) midi_.Stop();
    midi_.finished_event().Set();
}

void PlayerMedia::StopMidi() {
    midi_.Stop();
    midi_.Close();
    midi_.DeleteFile();
}

void PlayerMedia::StopAll() {
    StopMidi();
    StopWave();
    mp3_.Stop();
}

}  // namespace skenvara
