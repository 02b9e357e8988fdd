#include "engine/media/midi_sequencer.h"

#include <dlfcn.h>
#include <fluidsynth.h>
#include <unistd.h>

#include "engine/media/midi_file.h"
#include "platform/file_io.h"

namespace skenvara {

std::string MidiSoundFontPath() {
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
        if (::access(path, R_OK) == 0) return path;
    return "";
}

namespace {
// Levels, measured with TimGM6mb: at FluidSynth's defaults (gain 0.2, chorus level 2) a General MIDI band
// at full velocity peaked at -11.6 dBFS and a piano note at velocity 100 at -32 dBFS, far under waves and
// MP3 at -6 dBFS. At gain 0.4 the band peaks at -5.6 dBFS and ten piano notes struck together at -12 dBFS.
// The chorus goes down because the font's string ensemble sends all of itself to it: six string notes at
// full velocity, -0.3 dBFS at the defaults, clipped at this gain with the chorus at 2; at 0.5, -4 dBFS.
constexpr double kSynthGain = 0.4;
constexpr double kChorusLevel = 0.5;

// FluidSynth loads a SoundFont with an OpenMP team; for a font of a few megabytes one thread is enough,
// and it leaves no idle team threads behind in the process. Reached through the loaded library, so that
// nothing links against the OpenMP runtime itself.
void LoadOnThisThreadOnly() {
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}
}  // namespace

// The synthesizer and its song, mixed as one voice. Everything in it is under `mutex`.
struct MidiSequencer::Voice : SoundVoice {
    std::mutex mutex;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    std::shared_ptr<const ByteBuffer> song;
    bool loop = false;
    bool playing = false;
    std::function<void()> ended;

    ~Voice() override {
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }

    bool MakeSynth() {
        if (synth) return true;
        const std::string font = MidiSoundFontPath();
        if (font.empty()) return false;
        settings = new_fluid_settings();
        if (!settings) return false;
        fluid_settings_setnum(settings, "synth.sample-rate", kOutputFormat.rate);
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_settings_setnum(settings, "synth.gain", kSynthGain);
        fluid_settings_setnum(settings, "synth.chorus.level", kChorusLevel);
        synth = new_fluid_synth(settings);
        LoadOnThisThreadOnly();
        return synth && fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED;
    }

    // A fresh player at the song's start (a player cannot be rewound once done).
    bool StartSong() {
        if (player) delete_fluid_player(player);
        player = new_fluid_player(synth);
        // The player copies the song.
        if (!player || fluid_player_add_mem(player, song->data(), song->size()) != FLUID_OK) return false;
        fluid_synth_system_reset(synth);
        return fluid_player_play(player) == FLUID_OK;
    }

    size_t Fill(uint8_t* out, size_t bytes) override {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex);
            if (!playing) return 0;
            if (fluid_player_get_status(player) != FLUID_PLAYER_DONE || (loop && StartSong())) {
                const int frames = static_cast<int>(bytes / kOutputFormat.bytes_per_frame());
                fluid_synth_write_s16(synth, frames, out, 0, 2, out, 1, 2);
                return bytes;
            }
            playing = false;
            call.swap(ended);
        }
        if (call) call();
        return 0;
    }
};

MidiSequencer::MidiSequencer(SoundOutput* output) : output_(output) {}

MidiSequencer::~MidiSequencer() {
    Stop();
}

bool MidiSequencer::Load(const std::string& path) {
    Stop();
    // Read once and checked here: the player would read the file only when it plays, and play what it
    // cannot read as silence.
    auto song = std::make_shared<ByteBuffer>();
    if (!ReadFileBytes(path, *song, nullptr, kMaxMidiFileBytes) || !IsPlayableMidiFile(*song)) return false;
    auto voice = std::make_shared<Voice>();
    // The synthesizer loaded before is taken over: loading the SoundFont takes long enough to be heard as
    // a gap when a looping song is opened again for its next play.
    if (voice_) {
        std::lock_guard old_lock(voice_->mutex);
        std::swap(voice->settings, voice_->settings);
        std::swap(voice->synth, voice_->synth);
    }
    voice_ = voice;
    if (voice->MakeSynth()) {
        voice->song = std::move(song);
        return true;
    }
    voice_.reset();
    return false;
}

bool MidiSequencer::Play(bool loop, std::function<void()> ended) {
    if (!voice_ || output_ == nullptr || !output_->can_play()) return false;
    Stop();
    // The output does not take a voice back once it let it go: a new play moves the loaded synthesizer
    // into a new voice.
    auto voice = std::make_shared<Voice>();
    {
        std::lock_guard old_lock(voice_->mutex);
        std::swap(voice->settings, voice_->settings);
        std::swap(voice->synth, voice_->synth);
        voice->song = voice_->song;
    }
    voice_ = voice;
    {
        std::lock_guard lock(voice->mutex);
        voice->loop = loop;
        voice->ended = std::move(ended);
        if (!voice->StartSong()) return false;
        voice->playing = true;
    }
    output_->Add(voice);
    return true;
}

void MidiSequencer::Stop() {
    if (!voice_ || output_ == nullptr) return;
    output_->Remove(voice_);
    std::lock_guard lock(voice_->mutex);
    voice_->playing = false;
    voice_->ended = nullptr;
}

bool MidiSequencer::playing() const {
    if (!voice_) return false;
    std::lock_guard lock(voice_->mutex);
    return voice_->playing;
}

}  // namespace skenvara
