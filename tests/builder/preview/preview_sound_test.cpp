// The preview's Sound and Stop against the sounds a made screen saver plays: a waited MP3, a waited MIDI
// song and a looping wave, heard on SDL's disk output (a file that grows in real time). Sound silences
// each within a buffer and a waited sound lets the scene go on; Stop silences them with the play.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <filesystem>

#include "builder/preview/client_test_wnd.h"
#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "platform/audio/sound_output.h"
#include "tests/builder/preview/preview_test_support.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/platform/audio/wave_bytes.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using test::PixelAt;
using test::WaitFor;

constexpr ColorRef kAfterSound = 0x00FF00;  // green: the command after the sound

// Play `media` (waited or looping), Cls green, then a minute's wait.
std::unique_ptr<CCommandRegistry> SoundScene(MediaKind kind, std::vector<uint8_t> bytes, bool wait) {
    auto scene = std::make_unique<CCommandRegistry>();
    CCommandList& list = scene->GetCommandList();
    auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
    media->kind = kind;
    media->display_name = "sound";
    media->data.assign(bytes.begin(), bytes.end());
    auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
    play->SetTarget(media);
    media->AddDependent(play);
    play->param.wait.wait = wait;
    play->param.wait.loop = !wait;
    play->param.wait.count = 1;
    auto cls = std::make_unique<CCls>();
    cls->param.colour = kAfterSound;
    list.Append(std::move(cls));
    auto pause = std::make_unique<CWait>();
    pause->param.milliseconds = 60000;
    list.Append(std::move(pause));
    return scene;
}

class Output {
public:
    explicit Output(std::string path) : path_(std::move(path)) {}
    size_t size() const {
        std::error_code error;
        const auto n = std::filesystem::file_size(path_, error);
        return error ? 0 : static_cast<size_t>(n);
    }
    // Nonzero bytes written after `from`.
    size_t SoundSince(size_t from) const {
        const std::vector<uint8_t> all = test::ReadAll(path_);
        if (all.size() <= from) return 0;
        return static_cast<size_t>(std::count_if(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(),
                                                 [](uint8_t b) { return b != 0; }));
    }
    // Waits until sound is written after `from`.
    bool Heard(size_t from) const {
        return WaitFor([&] { return SoundSince(from) > 1000; }, 15000);
    }
    // Lets a buffer or two pass, then true when a further 400 ms of output is all silence.
    bool FallsSilent() const {
        WaitFor([] { return false; }, static_cast<int>(4 * SoundOutput::buffer_ms()) + 100);
        const size_t mark = size();
        const size_t later =
            mark + static_cast<size_t>(0.4 * kOutputFormat.rate) * kOutputFormat.bytes_per_frame();
        if (!WaitFor([&] { return size() >= later; }, 10000)) return false;
        return SoundSince(mark) == 0;
    }

private:
    std::string path_;
};

TEST(PreviewSoundTest, SoundAndStopSilenceTheScenesSounds) {
    TestServices services;
    test::SoundFolder folder;
    const std::string device_file = folder.File("out.raw");
    test::AudioEnv audio("disk", device_file);
    const std::string mp3 = folder.Mp3Tone("tone", 44100, 2, 60);
    const std::string midi = folder.MidiNote("note", 60);
    ASSERT_FALSE(mp3.empty() || midi.empty()) << "sox, lame or python3-midiutil is missing";
    struct Case {
        const char* what;
        MediaKind kind;
        std::vector<uint8_t> bytes;
        bool wait;
    } cases[] = {
        {"a waited MP3", kMediaMp3, test::SoundFolder::Read(mp3), true},
        {"a waited MIDI song", kMediaMidi, test::SoundFolder::Read(midi), true},
        {"a looping wave", kMediaWave, test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100)), false},
    };
    const Output output(device_file);
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = SoundScene(c.kind, std::move(c.bytes), c.wait);
        CClientTestWnd w(*scene, services.settings());
        size_t from = output.size();
        ASSERT_TRUE(w.Go());
        ASSERT_TRUE(output.Heard(from));
        w.action(CClientTestWnd::kSound)->trigger();
        EXPECT_TRUE(output.FallsSilent()) << "Sound left it playing";
        // A waited sound that Sound ended lets the scene go on; the play itself goes on in any case.
        EXPECT_TRUE(WaitFor([&] { return PixelAt(w, 5, 5) == PixelFromColorRef(kAfterSound); }));
        EXPECT_NE(w.player(), nullptr);
        w.action(CClientTestWnd::kStop)->trigger();
        EXPECT_EQ(w.player(), nullptr);

        from = output.size();
        ASSERT_TRUE(w.Go());
        ASSERT_TRUE(output.Heard(from));
        w.action(CClientTestWnd::kStop)->trigger();
        EXPECT_EQ(w.player(), nullptr);
        EXPECT_TRUE(output.FallsSilent()) << "Stop left it playing";
    }
}

}  // namespace
}  // namespace skenvara
