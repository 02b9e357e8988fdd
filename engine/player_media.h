#pragma once
// The sound players of one scene play: wave sounds, the MP3 player and the MIDI device, all on the output
// that the play's hosts give. Used from the player thread; the player stops them itself when its play
// ends or is killed, so no other thread drives them while they play.
#include <memory>
#include <span>

#include "engine/mci_device.h"
#include "engine/mp3_player.h"
#include "platform/audio/wave_player.h"
#include "platform/string_table.h"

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
    // Stops the song before, writes `song` to a new ".mid" file in the private temporary folder and plays
    // it on the MIDI device, once or looping. False when the file cannot be written or the song does not
    // play; the file goes with the next StopMidi either way.
    bool StartMidi(std::span<const uint8_t> song, bool loop, StringTable table);
    // Stops and closes the MIDI device and deletes its file.
    void StopMidi();
    void StopAll();

private:
    std::unique_ptr<WavePlayer> wave_;
    CMp3Player mp3_;
    CMidiFileDevice midi_;
};

}  // namespace skenvara
