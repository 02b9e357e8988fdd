#pragma once
// A MIDI file rendered by FluidSynth with a General MIDI SoundFont straight into the sound output, with
// sample timing: the song advances exactly as fast as the output takes its samples. The song's end, and
// its restart when looping, happen inside the render under the sequencer's lock, so a stop can never be
// undone by a late end.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/sound_output.h"

namespace skenvara {

// The SoundFont used: the system's default-GM.sf2 when there is one, else TimGM6mb.sf2; "" when neither.
std::string MidiSoundFontPath();

class MidiSequencer {
public:
    explicit MidiSequencer(SoundOutput* output);
    ~MidiSequencer();
    MidiSequencer(const MidiSequencer&) = delete;
    MidiSequencer& operator=(const MidiSequencer&) = delete;

    // Loads the song; false when the synthesizer or the SoundFont cannot be loaded, or the file cannot be
    // read or is not a MIDI file that the synthesizer's player can play (IsPlayableMidiFile).
    bool Load(const std::string& path);
    // Plays from the start, looping when asked; `ended` (may be empty) runs on the output's thread when
    // a play that does not loop ends by itself. False when nothing is loaded or no output can play.
    bool Play(bool loop, std::function<void()> ended);
    // Silences the song within one output buffer; a late end does nothing after it.
    void Stop();
    bool playing() const;

    struct Voice;

private:
    SoundOutput* output_;
    std::shared_ptr<Voice> voice_;
};

}  // namespace skenvara
