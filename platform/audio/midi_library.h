#pragma once
// What the MIDI sequencer needs of FluidSynth. The screen saver loads it as a module only when a scene
// plays a MIDI song, and the builder in the same way; the tests link it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace skenvara {

// A synthesizer with a SoundFont loaded, playing one song at a time with sample timing.
class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    // Starts `song` (a MIDI file's bytes, copied) from its start on a silenced synthesizer.
    virtual bool Start(std::span<const uint8_t> song) = 0;
    // The song has played to its end.
    virtual bool done() = 0;
    // Renders `frames` frames of interleaved 16-bit stereo.
    virtual void Render(uint8_t* out, int frames) = 0;
};

struct MidiSynthSettings {
    std::string font;
    int rate = 44100;
    double gain = 0.2;
    double chorus_level = 2;
};

class MidiLibrary {
public:
    virtual ~MidiLibrary() = default;
    // Null when the synthesizer or the SoundFont cannot be loaded.
    virtual std::unique_ptr<MidiSynth> MakeSynth(const MidiSynthSettings& settings) = 0;
};

// The library, loaded on the first call; null (and said once on stderr) when it cannot be had.
MidiLibrary* MidiLibraryHere();

}  // namespace skenvara

extern "C" skenvara::MidiLibrary* skenvara_midi_module();
