#pragma once
// The sound players of one scene play: wave sounds, the MP3 player and the MIDI device, all on the output
// that the play's hosts give. Used from the player thread; the player stops them itself when its play
// ends or is killed, so no other thread drives them while they play.
#include <memory>

#include "engine/mci_device.h"
#include "engine/mp3_player.h"
#include "platform/audio/wave_player.h"

namespace skenvara {

class PlayerMedia {
public:
    // `output` may be null: sounds are then skipped and the scene goes on.
    explicit PlayerMedia(SoundOutput* output);
    ~PlayerMedia() { StopAll(); }
    PlayerMedia(const PlayerMedia&) = delete;
    PlayerMedia& operator=(const PlayerMedia&) = delete;

    // Null without an output.
    WavePlayer* wave() { return wave_.get(); }
    CMp3Player& mp3() { return mp3_; }
    CMidiFileDevice& midi() { return midi_; }

    void StopWave();
    // Silences the MIDI song now playing and lets a player that waits for it go on; the device stays open
    // and its file stays until the player stops it. Safe from any thread.
    void SilenceMidi();
    // Stops and closes the MIDI device and deletes its file.
    void StopMidi();
    void StopAll();

private:
    std::unique_ptr<WavePlayer> wave_;
    CMp3Player mp3_;
    CMidiFileDevice midi_;
};

}  // namespace skenvara
