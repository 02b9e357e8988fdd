// Sound, measured against its peers in the same run (the machine drifts between runs, so compare the
// ratios). Run by hand: build/bench/sound/sound_bench [ROUNDS]
// - MP3: decoding a 5-minute 44.1 kHz stereo file to halved 8-bit PCM as the player does, against
//   libmpg123 called here on the same bytes in memory with the same output format, the two alternating
//   round by round (goal: within 1.05 times); one line;
// - MIDI: rendering a 30-second song as the sequencer does (the synthesizer made through the MIDI
//   module with the SoundFont loaded, buffer by buffer), against FluidSynth called here with the same
//   settings, song and buffers, alternating round by round (goal: within 1.2 times); one line;
// - Stop: from CMp3Player::Stop to the moment the output no longer holds the sound, against the output's
//   buffer period (goal: within 2 buffers).
#include <benchmark/benchmark.h>
#include <fluidsynth.h>
#include <mpg123.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench/paired.h"
#include "engine/media/acm_converter.h"
#include "engine/media/midi_sequencer.h"
#include "engine/media/mp3_player.h"
#include "platform/audio/midi_library.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using test::SoundFolder;

struct Fixtures {
    SoundFolder folder;
    std::string mp3 = folder.Mp3Tone("five-minutes", 44100, 2, 300);
    std::string midi = folder.MidiNote("song", 30);
};

Fixtures& Files() {
    static Fixtures fixtures;
    return fixtures;
}

size_t DecodeMp3(const std::vector<uint8_t>& mp3) {
    CMp3File file;
    file.Attach(mp3);
    if (!file.FindFrameHeader()) return 0;
    MpegLayer3Format source;
    SoundFormat target;
    file.GetWaveFormats(source, target);
    CAcmConverter converter;
    converter.Open(source, target);
    converter.Prepare();
    size_t produced = 0;
    for (size_t consumed = 0; consumed < mp3.size();) {
        const size_t length = std::min(CAcmConverter::kSourceBlock, mp3.size() - consumed);
        std::memcpy(converter.source.data(), mp3.data() + consumed, length);
        converter.source_length = length;
        if (!converter.Convert(CAcmConverter::kMiddle)) break;
        consumed += converter.source_used;
        produced += converter.target.size();
    }
    return produced;
}

// The library's own way with a file in memory: one feed, output straight into one buffer, the same
// halved rate and 8-bit format.
size_t DecodeMp3WithLibrary(const std::vector<uint8_t>& mp3, std::vector<uint8_t>& out) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return 0;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(h, MPG123_DOWN_SAMPLE, 1, 0);
    mpg123_format_none(h);
    mpg123_format(h, 22050, MPG123_STEREO, MPG123_ENC_UNSIGNED_8);
    mpg123_open_feed(h);
    size_t produced = 0, got = 0;
    int result = mpg123_decode(h, mp3.data(), mp3.size(), out.data(), out.size(), &got);
    produced += got;
    while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
        result = mpg123_decode(h, nullptr, 0, out.data() + produced, out.size() - produced, &got);
        produced += got;
        if (produced == out.size()) break;
    }
    mpg123_delete(h);
    return produced;
}

void CompareMp3(int rounds) {
    const std::vector<uint8_t> mp3 = SoundFolder::Read(Files().mp3);
    std::vector<uint8_t> out(size_t{300} * 22050 * 2 * 2);
    size_t ours_bytes = 0, theirs_bytes = 0;
    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Time,
        [&] {
            const auto start = bench::Clock::now();
            ours_bytes = DecodeMp3(mp3);
            return bench::SecondsSince(start);
        },
        [&] {
            const auto start = bench::Clock::now();
            theirs_bytes = DecodeMp3WithLibrary(mp3, out);
            return bench::SecondsSince(start);
        });
    if (ours_bytes != theirs_bytes)
        std::printf("mp3: the two decodes gave %zu and %zu bytes\n", ours_bytes, theirs_bytes);
    bench::PrintPaired("decode 5 min of MP3 to halved 8-bit PCM", "libmpg123 in-process", p, "<= 1.05");
}

constexpr double kMidiGain = 0.4, kMidiChorus = 0.5;  // as the sequencer sets them

// Ours: the synthesizer made through the MIDI module as the sequencer makes it (the SoundFont loaded),
// the song started and rendered buffer by buffer as the sequencer's voice fills the output.
double RenderMidi(const std::vector<uint8_t>& song) {
    const auto start = bench::Clock::now();
    MidiLibrary* library = MidiLibraryHere();
    std::unique_ptr<MidiSynth> synth =
        library ? library->MakeSynth({MidiSoundFontPath(), kOutputFormat.rate, kMidiGain, kMidiChorus})
                : nullptr;
    if (!synth || !synth->Start(song)) std::abort();
    std::vector<uint8_t> buffer(static_cast<size_t>(SoundOutput::kBufferFrames) *
                                kOutputFormat.bytes_per_frame());
    while (!synth->done()) synth->Render(buffer.data(), SoundOutput::kBufferFrames);
    return bench::SecondsSince(start);
}

// The peer: FluidSynth called here with the same settings, the same song from memory and the same
// buffers.
double RenderMidiWithLibrary(const std::vector<uint8_t>& song) {
    const auto start = bench::Clock::now();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kOutputFormat.rate);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setnum(settings, "synth.gain", kMidiGain);
    fluid_settings_setnum(settings, "synth.chorus.level", kMidiChorus);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, MidiSoundFontPath().c_str(), 1);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, song.data(), song.size());
    fluid_player_play(player);
    std::vector<int16_t> buffer(2 * SoundOutput::kBufferFrames);
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING)
        fluid_synth_write_s16(synth, SoundOutput::kBufferFrames, buffer.data(), 0, 2, buffer.data(), 1, 2);
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return bench::SecondsSince(start);
}

void CompareMidi(int rounds) {
    const std::vector<uint8_t> song = SoundFolder::Read(Files().midi);
    const bench::Paired p = bench::RunPaired(
        rounds, bench::RatioKind::Time, [&] { return RenderMidi(song); },
        [&] { return RenderMidiWithLibrary(song); });
    bench::PrintPaired("render a 30 s MIDI song with the SoundFont's loading", "FluidSynth in-process", p,
                       "<= 1.2");
}

void BM_Mp3StopToSilence(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundOutput output;
    CMp3Player player(&output);
    const std::vector<uint8_t> mp3 = SoundFolder::Read(Files().mp3);
    for (auto _ : state) {
        state.PauseTiming();
        player.Play(mp3, false, false);
        player.started_event().Wait(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        player.Stop();
    }
    state.counters["buffer_ms"] = SoundOutput::buffer_ms();
}
BENCHMARK(BM_Mp3StopToSilence)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 9;
    skenvara::CompareMp3(rounds > 0 ? rounds : 9);
    skenvara::CompareMidi(rounds > 0 ? rounds : 9);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
