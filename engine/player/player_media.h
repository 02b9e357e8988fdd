#pragma once
// The media players of one scene play: wave sounds, the MP3 player and the MIDI device, all on the output
// that the play's hosts give, and the video window of the plays that do not wait. Used from the player
// thread; the player stops them itself when its play ends or is killed, so no other thread drives them
// while they play.
#include <memory>
#include <span>
#include <string>

#include "engine/media/mci_device.h"
#include "engine/media/mp3_player.h"
#include "engine/media/player_wnd.h"
#include "platform/audio/wave_player.h"
#include "platform/string_table.h"

namespace skenvara {

class PlayerMedia {
public:
    // `output` may be null: sounds are then skipped and the scene goes on. Without a `window` there is no
    // video window, and videos that do not wait are skipped. `stop` (may be null) is the player's stop
    // event, which ends the video window's opening and decoding of a file.
    PlayerMedia(SoundOutput* output, PlayerWindow* window, const ManualResetEvent* stop = nullptr);
    ~PlayerMedia() { StopAll(); }
    PlayerMedia(const PlayerMedia&) = delete;
    PlayerMedia& operator=(const PlayerMedia&) = delete;

    // Null without an output.
    WavePlayer* wave() { return wave_.get(); }
    CMp3Player& mp3() { return mp3_; }
    CMidiFileDevice& midi() { return midi_; }
    // The video window of the plays that do not wait; null when there is none.
    CPlayerWnd* video() { return video_.get(); }
    SoundOutput* output() const { return output_; }

    // Plays a sound from memory on the wave player, after stopping the one before: a wave sound, or any
    // other sound that FFmpeg reads (Ogg, FLAC, a video's sound track, ...). With `wait` it returns when
    // the sound has ended or `stop` (may be null) is set. False when nothing plays: without an output, or
    // with the reason in `failure` when the bytes hold no sound that plays. The bytes must stay until the
    // sound has been stopped.
    bool PlayWave(std::span<const uint8_t> sound, bool wait, bool loop, ManualResetEvent* stop,
                  std::string* failure = nullptr);
    void StopWave();
    // Silences the MIDI song now playing and lets a player that waits for it go on; the device stays open
    // and its file stays until the player stops it. Safe from any thread.
    void SilenceMidi();
    // Stops the song before, writes `song` to a new ".mid" file in the private temporary folder and plays
    // it on the MIDI device, once or looping. False when the file cannot be written (its message in
    // `failure`) or the song does not play; the file goes with the next StopMidi either way.
    bool StartMidi(std::span<const uint8_t> song, bool loop, StringTable table,
                   std::string* failure = nullptr);
    // Stops and closes the MIDI device and deletes its file.
    void StopMidi();
    // Stops and closes the video window's play and deletes its file.
    void StopVideo();
    // A fresh video window in place of the one there (the runtime makes one for each play).
    void RenewVideo();
    void StopAll();

private:
    std::unique_ptr<WavePlayer> wave_;
    CMp3Player mp3_;
    CMidiFileDevice midi_;
    SoundOutput* output_;
    PlayerWindow* window_;
    const ManualResetEvent* stop_;
    std::unique_ptr<CPlayerWnd> video_;
};

}  // namespace skenvara
