// FluidSynth behind MidiLibrary.
#include <dlfcn.h>
#include <fluidsynth.h>

#include "platform/audio/midi_library.h"

namespace skenvara {

namespace {

// FluidSynth loads a SoundFont with an OpenMP team; for a font of a few megabytes one thread is enough,
// and it leaves no idle team threads behind in the process. Reached through the loaded library, so that
// nothing links against the OpenMP runtime itself.
void LoadOnThisThreadOnly() {
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

class FluidSynth : public MidiSynth {
public:
    ~FluidSynth() override {
        if (player_) delete_fluid_player(player_);
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
    }

    bool Make(const MidiSynthSettings& wanted) {
        settings_ = new_fluid_settings();
        if (!settings_) return false;
        fluid_settings_setnum(settings_, "synth.sample-rate", wanted.rate);
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
        fluid_settings_setnum(settings_, "synth.gain", wanted.gain);
        fluid_settings_setnum(settings_, "synth.chorus.level", wanted.chorus_level);
        synth_ = new_fluid_synth(settings_);
        LoadOnThisThreadOnly();
        return synth_ && fluid_synth_sfload(synth_, wanted.font.c_str(), 1) != FLUID_FAILED;
    }

    // A fresh player at the song's start (a player cannot be rewound once done).
    bool Start(std::span<const uint8_t> song) override {
        if (player_) delete_fluid_player(player_);
        player_ = new_fluid_player(synth_);
        // The player copies the song.
        if (!player_ || fluid_player_add_mem(player_, song.data(), song.size()) != FLUID_OK) return false;
        fluid_synth_system_reset(synth_);
        return fluid_player_play(player_) == FLUID_OK;
    }

    bool done() override { return !player_ || fluid_player_get_status(player_) == FLUID_PLAYER_DONE; }

    void Render(uint8_t* out, int frames) override {
        fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2);
    }

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
};

class FluidMidiLibrary : public MidiLibrary {
public:
    std::unique_ptr<MidiSynth> MakeSynth(const MidiSynthSettings& settings) override {
        auto synth = std::make_unique<FluidSynth>();
        if (!synth->Make(settings)) return nullptr;
        return synth;
    }
};

}  // namespace

}  // namespace skenvara

extern "C" skenvara::MidiLibrary* skenvara_midi_module() {
    static skenvara::FluidMidiLibrary library;
    return &library;
}
