/*
 * Owns the media players of one scene play and stops them together in StopAll. The wave player
 * exists only with a sound output. The video window is replaced by RenewVideo, which first stops
 * the old one. Video and MIDI plays leave temporary files, which StopVideo and StopMidi delete.
 */
#include "engine/player/player_media.h"

#include <unistd.h>

#include "platform/util/data_files.h"
#include "platform/video/sound_file.h"

namespace skenvara {

PlayerMedia::PlayerMedia(SoundOutput* output, PlayerWindow* window, const ManualResetEvent* stop)
    : mp3_(output), midi_(output), output_(output), window_(window), stop_(stop) {
    if (output) wave_ = std::make_unique<WavePlayer>(*output);
    RenewVideo();
}

void PlayerMedia::RenewVideo() {
    StopVideo();
    video_.reset();
    if (!window_) return;
    auto video = std::make_unique<CPlayerWnd>(output_, stop_);
    // When Create fails there is no video window, so video() returns null.
    if (video->Create(*window_)) video_ = std::move(video);
}

void PlayerMedia::StopVideo() {
    if (!video_) return;
    // The play is stopped and closed before its file is taken and unlinked; an empty path leaves
    // nothing to delete.
    video_->OnCommand(PlayerCommand::Plain(ID_PLAYER_STOP));
    video_->OnCommand(PlayerCommand::Plain(ID_PLAYER_CLOSE));
    const std::string file = video_->TakeMediaPath();
    if (!file.empty()) ::unlink(file.c_str());
}

bool PlayerMedia::PlayWave(std::span<const uint8_t> sound, bool wait, bool loop, ManualResetEvent* stop,
                           std::string* failure) {
    if (!wave_) return false;
    // When the wave player does not play the bytes itself, a SoundFileVoice tries them instead,
    // and that voice's error becomes the failure text.
    if (wave_->Play(sound, wait, loop, stop)) return true;
    auto voice = std::make_shared<SoundFileVoice>(sound, loop);
    if (!voice->ok()) {
        if (failure) *failure = voice->error();
        return false;
    }
    wave_->PlayVoice(std::move(voice), wait, stop);
    return true;
}

void PlayerMedia::StopWave() {
    if (wave_) wave_->Stop();
}

void PlayerMedia::SilenceMidi() {
    if (midi_.GetDeviceId() != 0) midi_.Stop();
    midi_.finished_event().Set();
}

bool PlayerMedia::StartMidi(std::span<const uint8_t> song, bool loop, StringTable table,
                            std::string* failure) {
    StopMidi();
    TempDataFileResult file = WriteTempDataFile(song, ".mid", table);
    if (!file.ok) {
        if (failure) *failure = std::move(file.message);
        return false;
    }
    midi_.file_path = file.path;
    midi_.loop = loop;
    // The reset makes a waiter on finished_event wait for this song; SilenceMidi sets the event
    // again.
    midi_.finished_event().Reset();
    return midi_.Open(file.path, false) == kMciOk && midi_.Play() == kMciOk;
}

void PlayerMedia::StopMidi() {
    midi_.Stop();
    midi_.Close();
    midi_.DeleteFile();
}

void PlayerMedia::StopAll() {
    StopVideo();
    StopMidi();
    StopWave();
    mp3_.Stop();
}

}  // namespace skenvara
