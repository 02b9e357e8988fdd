// The sample project that `scripts/run` opens, as a new user first hears it: every sound it holds plays
// through the scene player to SDL's disk driver, whole and at the level of the other sounds.
#include "tools/scene/sample_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/commands/media.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/scratch_dir.h"

namespace skenvara {
namespace {

struct Heard {
    size_t sounding_frames = 0;
    int left_peak = 0;
    int right_peak = 0;
};

// 16-bit stereo PCM as the device got it.
Heard Listen(const std::vector<uint8_t>& pcm) {
    Heard heard;
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
        int16_t l, r;
        std::memcpy(&l, &pcm[i], 2);
        std::memcpy(&r, &pcm[i + 2], 2);
        heard.sounding_frames += l != 0 || r != 0;
        heard.left_peak = std::max(heard.left_peak, std::abs(int(l)));
        heard.right_peak = std::max(heard.right_peak, std::abs(int(r)));
    }
    return heard;
}

TEST(SampleSceneTest, EverySoundPlaysWholeAtTheLevelOfTheOtherMedia) {
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    test::ScratchDir dir("skenvara-sample");
    CCommandList sample;
    BuildSampleScene(sample);
    int sounds = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        if (sample[i]->GetType() != kCmdMedia) continue;
        const auto& media = static_cast<const CMedia&>(*sample[i]);
        SCOPED_TRACE(media.display_name);
        ++sounds;
        CCommandList list;
        auto* copy = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
        copy->CopyFrom(media);
        auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
        play->SetTarget(copy);
        copy->AddDependent(play);
        play->param.wait.count = 1;
        play->param.wait.wait = 1;

        const std::string device_file = dir / "out.raw";
        {
            test::AudioEnv audio("disk", device_file);
            SoundOutput output;
            PlayerHosts hosts;
            hosts.sound = &output;
            SurfaceWindow window{32, 24};
            CSceneThread player(window, list, {}, hosts);
            ASSERT_TRUE(player.Start());
            ASSERT_TRUE(player.WaitFinished(10000));
            ASSERT_TRUE(test::WaitForOutputToMoveOn(device_file));
        }
        EXPECT_TRUE(notifier.messages.empty()) << notifier.messages.front();
        const Heard heard = Listen(test::ReadAll(device_file));
        // The chime lasts 0.6 s, its release fading into silence.
        EXPECT_GT(heard.sounding_frames, 44100 * 55 / 100);
        EXPECT_LT(heard.sounding_frames, 44100 * 62 / 100);
        // Half of full scale (-6 dBFS) on both sides, where the waves, MP3 and MIDI of a scene play.
        EXPECT_NEAR(heard.left_peak, 16384, 500);
        EXPECT_NEAR(heard.right_peak, 16384, 500);
    }
    EXPECT_EQ(sounds, 1);
}

}  // namespace
}  // namespace skenvara
