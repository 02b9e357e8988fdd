#include "engine/media/midi_sequencer.h"

#include <unistd.h>

#include <cstdlib>

#include "engine/media/midi_file.h"
#include "platform/audio/midi_library.h"
#include "platform/file_io.h"

namespace skenvara {

std::string MidiSoundFontPath() {
    // The one an installer carried with the screen saver's libraries (set at the program's start).
    if (const char* carried = std::getenv("SKENVARA_SOUNDFONT"); carried && ::access(carried, R_OK) == 0)
        return carried;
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

}  // namespace

// The synthesizer and its song, mixed as one voice. Everything in it is under `mutex`.
struct MidiSequencer::Voice : SoundVoice {
    std::mutex mutex;
    std::unique_ptr<MidiSynth> synth;
    std::shared_ptr<const ByteBuffer> song;
    bool loop = false;
    bool playing = false;
    std::function<void()> ended;

    bool MakeSynth() {
        if (synth) return true;
        MidiLibrary* library = MidiLibraryHere();
        const std::string font = MidiSoundFontPath();
        if (!library || font.empty()) return false;
        synth = library->MakeSynth({font, kOutputFormat.rate, kSynthGain, kChorusLevel});
        return synth != nullptr;
    }

    bool StartSong() { return synth->Start(*song); }

    size_t Fill(uint8_t* out, size_t bytes) override {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex);
            if (!playing) return 0;
            if (!synth->done() || (loop && StartSong())) {
                synth->Render(out, static_cast<int>(bytes / kOutputFormat.bytes_per_frame()));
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
