#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "engine/painting/back_buffer_window.h"
#include "engine/player/scene_thread.h"
#include "platform/util/temp_folder.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/platform/audio/wave_bytes.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::SoundFolder;
using test::SoundingFrames;
using test::TempFilesLeft;

class MediaPlayTest : public ::testing::Test {
protected:
    CMedia* AddMedia(MediaKind kind, std::vector<uint8_t> bytes) {
        auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
        media->kind = kind;
        media->data.assign(bytes.begin(), bytes.end());
        media->display_name = "sound";
        return media;
    }
    CPlay* AddPlay(CMedia* media, int count, bool infinite, bool wait = true, bool loop = false) {
        auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
        play->SetTarget(media);
        media->AddDependent(play);
        play->param.wait.count = count;
        play->param.wait.infinite = infinite;
        play->param.wait.wait = wait;
        play->param.wait.loop = loop;
        return play;
    }
    void AddStop(CMedia* media) {
        auto* stop = static_cast<CStop*>(list.Append(std::make_unique<CStop>()));
        stop->SetTarget(media);
        media->AddDependent(stop);
    }
    // Plays the list to its end on a fresh output on the disk driver; what the device got.
    std::vector<uint8_t> PlayToDisk(const std::string& device_file) {
        {
            test::AudioEnv audio("disk", device_file);
            SoundOutput output;
            PlayerHosts hosts;
            hosts.sound = &output;
            CSceneThread player(window, list, {}, hosts);
            EXPECT_TRUE(player.Start());
            EXPECT_TRUE(player.WaitFinished(10000));
            EXPECT_TRUE(test::WaitForOutputToMoveOn(device_file));
        }
        return test::ReadAll(device_file);
    }

    test::ScopedEnvironment env;
    SurfaceWindow window{32, 24};
    CCommandList list;
    SoundFolder folder;
};

TEST_F(MediaPlayTest, WaitedCountPlaysTheWaveThatManyTimes) {
    const std::vector<uint8_t> noise = test::NoisePcm(4410);  // 100 ms, never silent
    AddPlay(AddMedia(kMediaWave, test::MakeWave(1, 2, 44100, 16, noise)), 3, false);
    EXPECT_EQ(SoundingFrames(PlayToDisk(folder.File("out.raw"))), 3 * 4410u);
}

// Media files made by ffmpeg for a test; "" when it is missing.
std::string MakeWithFfmpeg(const SoundFolder& folder, const std::string& name, const std::string& options) {
    const std::string path = folder.File(name);
    return SoundFolder::Run("ffmpeg -nostdin -v error -y " + options + " " + path) ? path : "";
}
const std::string kPicture = "-f lavfi -i testsrc=size=32x24:rate=10:duration=0.5";
const std::string kTone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.5";

// Sound in other containers than a wave plays on the wave player: once each time, at its length. (Before
// the tests that open the process's own output: in a sanitizer build, which runs them in one process,
// SDL keeps the driver that output opened with.)
TEST_F(MediaPlayTest, OggAndFlacSoundsPlayAsWaveMedia) {
    for (const char* codec : {"libvorbis", "flac"}) {
        const std::string file =
            MakeWithFfmpeg(folder, std::string("song-") + codec + ".mka", kTone + " -c:a " + codec);
        ASSERT_FALSE(file.empty()) << "ffmpeg is missing";
        for (bool loop : {false, true}) {
            SCOPED_TRACE(std::string(codec) + (loop ? " looping" : " twice"));
            list.RemoveAll();
            CMedia* media = AddMedia(kMediaWave, SoundFolder::Read(file));
            if (loop) {
                AddPlay(media, 1, false, false, true);
                static_cast<CWait*>(list.Append(std::make_unique<CWait>()))->param.milliseconds = 1300;
                AddStop(media);
            } else {
                AddPlay(media, 2, false);
            }
            // Half a second of a sine tone a round; the encoder's priming may add or cut a little.
            const size_t sounding = SoundingFrames(
                PlayToDisk(folder.File(std::string("out-") + codec + (loop ? "-loop" : "") + ".raw")));
            if (loop) {
                EXPECT_GT(sounding, size_t(22050 * 1.2));  // it came round again
            } else {
                EXPECT_GT(sounding, size_t(2 * 22050 * 0.9));
                EXPECT_LT(sounding, size_t(2 * 22050 * 1.1));
            }
        }
    }
}

// The highest sample of each channel of 16-bit stereo PCM.
std::pair<int, int> ChannelPeaks(const std::vector<uint8_t>& pcm) {
    int left = 0, right = 0;
    for (size_t i = 0; i + 4 <= pcm.size(); i += 4) {
        int16_t l, r;
        std::memcpy(&l, &pcm[i], 2);
        std::memcpy(&r, &pcm[i + 2], 2);
        left = std::max(left, std::abs(int(l)));
        right = std::max(right, std::abs(int(r)));
    }
    return {left, right};
}

// A tone at half of full scale plays at half of full scale (16,384) on both sides, mono or stereo, in
// every container the decoder reads: a mono sound is not a centre channel to be taken down 3 dB.
TEST_F(MediaPlayTest, MonoAndStereoSoundsPlayAtTheirOwnLevelInEveryContainer) {
    const std::string half_tone = "0.5*sin(2*PI*440*t)";
    struct Container {
        const char* file;
        const char* codec;
    } containers[] = {
        {"ogg", "libvorbis"}, {"flac", "flac"}, {"mkv", "flac"}, {"webm", "libopus"}, {"webm", "libvorbis"},
    };
    for (const Container& c : containers) {
        for (int channels : {1, 2}) {
            const std::string name = std::string(c.codec) + "-" + std::to_string(channels) + "." + c.file;
            SCOPED_TRACE(name);
            const std::string expression = channels == 1 ? half_tone : half_tone + "|" + half_tone;
            const std::string file = MakeWithFfmpeg(
                folder, name, "-f lavfi -i \"aevalsrc=" + expression + ":s=44100:d=0.3\" -c:a " + c.codec);
            ASSERT_FALSE(file.empty()) << "ffmpeg is missing";
            list.RemoveAll();
            AddPlay(AddMedia(kMediaWave, SoundFolder::Read(file)), 1, false);
            // Lossy codecs move the peak by a few per cent; 3 dB down would be 11,585.
            const auto [left, right] = ChannelPeaks(PlayToDisk(folder.File(name + ".raw")));
            EXPECT_NEAR(left, 16384, 1000);
            EXPECT_NEAR(right, 16384, 1000);
        }
    }
}

// Kill in the middle of a minute-long waited sound of each kind returns at once and leaves no file.
TEST_F(MediaPlayTest, KillEndsAWaitedSoundOfEveryKindAtOnce) {
    const std::string mp3 = folder.Mp3Tone("long", 44100, 2, 60);
    const std::string midi = folder.MidiNote("long", 60);
    ASSERT_FALSE(mp3.empty() || midi.empty()) << "sox, lame or python3-midiutil is missing";
    struct Case {
        const char* name;
        MediaKind kind;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"wave", kMediaWave, test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100 * 60))},
        {"MP3", kMediaMp3, SoundFolder::Read(mp3)},
        {"MIDI", kMediaMidi, SoundFolder::Read(midi)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string device_file = folder.File(std::string("long-") + c.name + ".raw");
        test::AudioEnv audio("disk", device_file);
        SoundOutput output;
        list.RemoveAll();
        AddPlay(AddMedia(c.kind, std::move(c.bytes)), 1, true);
        PlayerHosts hosts;
        hosts.sound = &output;
        CSceneThread player(window, list, {}, hosts);
        ASSERT_TRUE(player.Start());
        // The sound plays once its first samples reach the device.
        ASSERT_TRUE(test::WaitUntil([&] { return SoundingFrames(test::ReadAll(device_file)) > 0; },
                                    seconds(30), milliseconds(20)));
        EXPECT_FALSE(player.IsFinished());
        // Far inside the minute the sound lasts, also on a loaded machine: a Kill that waited for the
        // sound would show. How fast it ends is measured in bench/sound.
        const auto start = steady_clock::now();
        player.Kill();
        EXPECT_LT(steady_clock::now() - start, seconds(10));
        EXPECT_EQ(TempFilesLeft(), 0u);
    }
}

TEST_F(MediaPlayTest, PlayAndKillCyclesEndCleanly) {
    test::AudioEnv audio("dummy");
    SoundOutput output;
    const std::vector<uint8_t> midi = SoundFolder::Read(folder.MidiNote("note", 1));
    ASSERT_FALSE(midi.empty());
    CMedia* wave = AddMedia(kMediaWave, test::MakeWave(1, 2, 44100, 16, test::NoisePcm(44100)));
    CMedia* song = AddMedia(kMediaMidi, midi);
    AddPlay(wave, 1, false, false, true);
    AddPlay(song, 1, false, false, true);
    AddStop(wave);
    AddPlay(wave, 1, true);
    PlayerHosts hosts;
    hosts.sound = &output;
    for (int cycle = 0; cycle < 200; ++cycle) {
        CSceneThread player(window, list, {}, hosts);
        ASSERT_TRUE(player.Start());
        if (cycle % 2) std::this_thread::sleep_for(microseconds(500 * (cycle % 7)));
        player.Kill();
        ASSERT_TRUE(player.IsFinished());
    }
    EXPECT_EQ(TempFilesLeft(), 0u);
}

std::string Renamed(const SoundFolder& folder, const std::string& from, const std::string& name) {
    const std::string to = folder.File(name);
    if (from.empty() || !std::filesystem::copy_file(from, to)) return "";
    return to;
}

TEST_F(MediaPlayTest, LoadFileTakesTheKindFromWhatTheFileHolds) {
    test::AudioEnv audio("dummy");
    test::RecordingNotifier notifier;
    const std::string tone = folder.Mp3Tone("tone", 44100, 2, 0.2);
    const std::string song = folder.MidiNote("song", 0.2);
    const std::string avi = MakeWithFfmpeg(folder, "clip.avi", kPicture + " -c:v mjpeg");
    const std::string cover =
        MakeWithFfmpeg(folder, "cover.png", "-f lavfi -i color=red:size=16x16 -frames 1");
    ASSERT_FALSE(tone.empty() || song.empty() || avi.empty() || cover.empty()) << "a test tool is missing";
    const std::vector<uint8_t> movie = {'F',  'W',  'S',  6,    0,    0,    0,    0,   0x78,
                                        0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00};
    const std::string swf = folder.File("movie.bin");
    std::ofstream(swf, std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), movie.size());
    const struct {
        std::string path;
        MediaKind kind;
    } rows[] = {
        // The name says nothing: neither a known extension nor a wrong one.
        {Renamed(folder, tone, "TONE.MP3"), kMediaMp3},
        {Renamed(folder, tone, "tone.dat"), kMediaMp3},
        {Renamed(folder, song, "song.wav"), kMediaMidi},
        {Renamed(folder, avi, "clip.wav"), kMediaAvi},
        {swf, kMediaFlash},
        {MakeWithFfmpeg(folder, "clip.mp4", kPicture + " -c:v mpeg4"), kMediaAvi},
        {MakeWithFfmpeg(folder, "clip.mkv", kPicture + " " + kTone + " -c:v mjpeg -c:a flac"), kMediaAvi},
        {MakeWithFfmpeg(folder, "clip.webm", kPicture + " -c:v libvpx"), kMediaAvi},
        {MakeWithFfmpeg(folder, "clip.mov", kPicture + " -c:v mpeg4"), kMediaAvi},
        // A song's cover picture does not make it a video.
        {MakeWithFfmpeg(folder, "covered.mp3",
                        "-i " + tone + " -i " + cover + " -map 0 -map 1 -c copy -disposition:v attached_pic"),
         kMediaMp3},
        // Sound that is neither a wave nor an MP3 plays as a wave sound does.
        {MakeWithFfmpeg(folder, "song.ogg", kTone + " -c:a libvorbis"), kMediaWave},
        {MakeWithFfmpeg(folder, "song.flac", kTone + " -c:a flac"), kMediaWave},
        {MakeWithFfmpeg(folder, "song.m4a", kTone + " -c:a aac"), kMediaWave},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ASSERT_FALSE(row.path.empty());
        CMedia media;
        ASSERT_TRUE(media.LoadFile(row.path, true));
        EXPECT_EQ(media.kind, row.kind);
        EXPECT_EQ(media.display_name, std::filesystem::path(row.path).filename().string());
        EXPECT_EQ(media.data.size(), std::filesystem::file_size(row.path));
    }
    EXPECT_TRUE(notifier.messages.empty());
}

// A file that cannot be read, or is no media, is refused with a message that names it; an MP3 frame with
// nothing that decodes after it gets the MP3 check's message.
TEST_F(MediaPlayTest, LoadFileRefusesWhatItCannotPlayAndSaysWhy) {
    test::AudioEnv audio("dummy");
    test::RecordingNotifier notifier;
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    };
    std::vector<uint8_t> frame(300, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x44;
    // Sparse: over the read cap without taking the disk.
    const std::string huge = folder.File("huge.wav");
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, (size_t(1) << 31));
    const std::string picture =
        MakeWithFfmpeg(folder, "still.mp4", "-f lavfi -i color=red:size=16x16 -frames 1 -f image2 -c:v png");
    ASSERT_FALSE(picture.empty()) << "ffmpeg is missing";
    const std::string not_media = "\nThis is not a sound, video, MIDI or Flash file that can be played.";
    const struct {
        std::string path;
        std::string message;
    } rows[] = {
        {huge, huge + "\nCannot be read data."},
        {folder.File("missing.ogg"), folder.File("missing.ogg") + "\nCannot be read data."},
        {write("noise.mp4", test::NoisePcm(2000)), folder.File("noise.mp4") + not_media},
        {write("text.ogg", {'h', 'e', 'l', 'l', 'o', '\n'}), folder.File("text.ogg") + not_media},
        {picture, picture + not_media},
        {write("bad.mp3", frame), "There was an error during decoding of MP3 file. "},
    };
    CMedia media;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        notifier.messages.clear();
        media.data.assign(10, 1);
        EXPECT_FALSE(media.LoadFile(row.path, true));
        EXPECT_TRUE(media.data.empty());
        EXPECT_EQ(media.kind, kMediaWave);
        EXPECT_EQ(notifier.messages, std::vector<std::string>{row.message});
        EXPECT_FALSE(media.LoadFile(row.path, false));
        EXPECT_EQ(notifier.messages.size(), 1u);
    }
}

// A waited play without end of a media that cannot play ends at once, says so once, and the scene goes
// on; without a device for its kind the play is skipped without a word.
TEST_F(MediaPlayTest, AnEndlessPlayOfMediaThatCannotPlayEndsAndSaysSoOnce) {
    test::AudioEnv audio("dummy");
    SoundOutput output;
    std::vector<uint8_t> frame(300, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x44;
    const std::vector<uint8_t> noise = test::NoisePcm(2000);
    const struct {
        const char* name;
        MediaKind kind;
        std::vector<uint8_t> bytes;
        bool has_output;
        bool says;
    } rows[] = {
        {"wave without channels", kMediaWave, test::MakeWave(1, 0, 44100, 16, noise), true, true},
        {"noise as a sound", kMediaWave, noise, true, true},
        {"noise as MIDI", kMediaMidi, noise, true, true},
        {"noise as video", kMediaAvi, noise, true, true},
        {"MP3 frame without sound", kMediaMp3, frame, true, true},
        {"no Flash here", kMediaFlash, noise, true, false},
        {"no sound output", kMediaWave, test::MakeWave(1, 2, 44100, 16, noise), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::RecordingNotifier notifier;
        list.RemoveAll();
        list.Append(std::make_unique<CRepeat>());
        AddPlay(AddMedia(row.kind, row.bytes), 1, true);
        auto* until = static_cast<CUntil*>(list.Append(std::make_unique<CUntil>()));
        until->param.count = 3;
        list.Number();
        ASSERT_TRUE(until->Check());
        PlayerHosts hosts;
        hosts.sound = row.has_output ? &output : nullptr;
        CSceneThread player(window, list, {}, hosts);
        ASSERT_TRUE(player.Start());
        const bool ended = player.WaitFinished(10000);
        if (!ended) player.Kill();
        EXPECT_TRUE(ended);
        if (row.says) {
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0].rfind("sound\nThis media cannot be played.\n", 0), 0u)
                << notifier.messages[0];
        } else {
            EXPECT_TRUE(notifier.messages.empty());
        }
        EXPECT_EQ(TempFilesLeft(), 0u);
    }
}

}  // namespace
}  // namespace skenvara
