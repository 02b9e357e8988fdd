/*
 * Tests MP3 handling in three parts: decoding through a converter against mpg123's output,
 * scanning data for a frame header, and a player's waited, looping, cancelled, stopped and
 * bad-data plays. DecodeAll feeds the data to the converter one source block at a time, marking
 * each block as first, middle or last the way a play does. WithHeaderAt builds zero-filled buffers
 * with a 4-byte header at a chosen offset. The player fixture generates a half-second stereo tone
 * and runs on the dummy driver. One player test switches to the disk driver so it can see when
 * sound reaches the device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/media/acm_converter.h"
#include "engine/media/mp3_file.h"
#include "engine/media/mp3_player.h"
#include "tests/platform/audio/audio_env.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using namespace std::chrono;
using test::SoundFolder;

// Every block of the data through the converter, as a play converts it; `calls` counts the conversions.
std::vector<uint8_t> DecodeAll(const std::vector<uint8_t>& mp3, const CMp3File& file, int* calls) {
    MpegLayer3Format source;
    SoundFormat target;
    // The formats come from the header the file found, so FindFrameHeader must have succeeded
    // first.
    file.GetWaveFormats(source, target);
    CAcmConverter converter;
    EXPECT_TRUE(converter.Open(source, target));
    converter.Prepare();
    std::vector<uint8_t> pcm;
    *calls = 0;
    for (size_t consumed = 0; consumed < mp3.size();) {
        // Each call gets at most one kSourceBlock of source bytes.
        const size_t length = std::min(CAcmConverter::kSourceBlock, mp3.size() - consumed);
        std::copy_n(mp3.begin() + static_cast<long>(consumed), length, converter.source.begin());
        converter.source_length = length;
        const bool last = consumed + length == mp3.size();
        // The last block is marked kLast even when it is also the first. Data shorter than one
        // block is therefore converted by a single kLast call.
        EXPECT_TRUE(converter.Convert(last            ? CAcmConverter::kLast
                                      : consumed == 0 ? CAcmConverter::kFirst
                                                      : CAcmConverter::kMiddle));
        ++*calls;
        // Advances by what the converter used, not by what was copied, so unused bytes are offered
        // again at the start of the next block.
        consumed += converter.source_used;
        pcm.insert(pcm.end(), converter.target.begin(), converter.target.end());
    }
    return pcm;
}

TEST(Mp3Test, DecodesToHalvedEightBitPcmAsMpg123Does) {
    SoundFolder folder;
    struct Case {
        int rate, channels;
        double seconds;
        int pcm_rate;
        int calls;  // conversions: one mode-2 call for data under one block
    } cases[] = {{44100, 2, 1.0, 22050, 1}, {48000, 1, 1.0, 24000, 1}, {44100, 2, 12.0, 22050, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, " +
                     std::to_string(c.seconds) + " s");
        const std::string path = folder.Mp3Tone("t", c.rate, c.channels, c.seconds);
        ASSERT_FALSE(path.empty()) << "sox or lame is missing";
        // Reference decoding: -2 halves the rate, -e u8 gives unsigned 8-bit samples, and -s
        // writes raw samples to standard output.
        ASSERT_TRUE(SoundFolder::Run("mpg123 -q -2 -e u8 -s " + path + " > " + folder.File("ref.raw")));
        const std::vector<uint8_t> mp3 = SoundFolder::Read(path);
        CMp3File file;
        file.Attach(mp3);
        ASSERT_TRUE(file.FindFrameHeader());
        MpegLayer3Format source;
        SoundFormat target;
        file.GetWaveFormats(source, target);
        EXPECT_EQ(target.rate, c.pcm_rate);
        EXPECT_EQ(target.channels, c.channels);
        EXPECT_EQ(target.type, SampleType::U8);
        EXPECT_EQ(source.channels, c.channels);
        // 16000 bytes a second is 128 kbit/s, the same in every case.
        EXPECT_EQ(source.avg_bytes_per_sec, 16000u);
        int calls = 0;
        const std::vector<uint8_t> pcm = DecodeAll(mp3, file, &calls);
        EXPECT_EQ(calls, c.calls);
        const std::vector<uint8_t> reference = SoundFolder::Read(folder.File("ref.raw"));
        ASSERT_FALSE(reference.empty());
        // The decoded bytes must match mpg123's reference exactly, length included.
        EXPECT_TRUE(pcm == reference) << pcm.size() << " bytes decoded, " << reference.size() << " expected";
    }
}

// Writes the header most significant byte first. Bytes that would fall past the end are dropped,
// so a header at offset 97 of 100 keeps only its first three bytes.
std::vector<uint8_t> WithHeaderAt(size_t offset, uint32_t header, size_t size) {
    std::vector<uint8_t> data(size, 0);
    for (int i = 0; i < 4 && offset + size_t(i) < size; ++i)
        data[offset + size_t(i)] = static_cast<uint8_t>(header >> (24 - 8 * i));
    return data;
}

TEST(Mp3Test, FrameHeaderScanReadsTheFieldsAndStopsAtItsLimits) {
    struct Case {
        const char* why;
        uint32_t header;
        size_t offset, size;
        bool found;
        float version;
        int layer, bitrate, rate, mode;
    } cases[] = {
        {"MPEG-1 layer 3, 128 kbit/s, 44.1 kHz, joint stereo", 0xFFFB9044, 0, 100, true, 1, 3, 128, 44100, 1},
        {"MPEG-2 layer 3, 64 kbit/s, 24 kHz, mono", 0xFFF384C4, 7, 100, true, 2, 3, 64, 24000, 3},
        {"MPEG-2.5 layer 3, 8 kbit/s, 8 kHz", 0xFFE31800, 0, 100, true, 2.5f, 3, 8, 8000, 0},
        {"MPEG-1 layer 1, 448 kbit/s, 32 kHz, dual", 0xFFFFE880, 0, 100, true, 1, 1, 448, 32000, 2},
        {"MPEG-1 layer 2, 384 kbit/s, 48 kHz", 0xFFFDE400, 0, 100, true, 1, 2, 384, 48000, 0},
        {"last offset scanned", 0xFFFB9044, 10239, 10243, true, 1, 3, 128, 44100, 1},
        {"one past the last offset", 0xFFFB9044, 10240, 20000, false, 0, 0, 0, 0, 0},
        {"header cut by the end of the data", 0xFFFB9044, 97, 100, false, 0, 0, 0, 0, 0},
        {"reserved version", 0xFFEB9044, 0, 100, false, 0, 0, 0, 0, 0},
        {"reserved layer", 0xFFF99044, 0, 100, false, 0, 0, 0, 0, 0},
        {"free bit rate", 0xFFFB0044, 0, 100, false, 0, 0, 0, 0, 0},
        {"bad bit rate", 0xFFFBF044, 0, 100, false, 0, 0, 0, 0, 0},
        {"reserved sample rate", 0xFFFB9C44, 0, 100, false, 0, 0, 0, 0, 0},
        {"reserved emphasis", 0xFFFB9046, 0, 100, false, 0, 0, 0, 0, 0},
        {"too short for any header", 0xFFFB9044, 0, 3, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<uint8_t> data = WithHeaderAt(c.offset, c.header, c.size);
        CMp3File file;
        file.Attach(data);
        ASSERT_EQ(file.FindFrameHeader(), c.found);
        EXPECT_EQ(file.found, c.found);
        if (!c.found) {
            // A failed scan leaves frame_offset at -1.
            EXPECT_EQ(file.frame_offset, -1);
            continue;
        }
        EXPECT_EQ(file.frame_offset, static_cast<int64_t>(c.offset));
        EXPECT_EQ(file.version, c.version);
        EXPECT_EQ(file.layer, c.layer);
        EXPECT_EQ(file.bitrate, c.bitrate);
        EXPECT_EQ(file.sample_rate, c.rate);
        EXPECT_EQ(file.channel_mode, c.mode);
    }
}

class Mp3PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tone_ = SoundFolder::Read(folder_.Mp3Tone("tone", 44100, 2, 0.5));
        ASSERT_FALSE(tone_.empty()) << "sox or lame is missing";
    }
    test::AudioEnv env_{"dummy"};
    SoundFolder folder_;
    std::vector<uint8_t> tone_;
};

TEST_F(Mp3PlayerTest, WaitedPlayLastsTheSoundAndTestDecodeJudgesTheData) {
    SoundOutput output;
    CMp3Player player(&output);
    const auto start = steady_clock::now();
    // A waited, unlooped play returns only after the sound. For the 0.5 s tone, 450 ms leaves 50
    // ms of slack.
    player.Play(tone_, true, false);
    EXPECT_GE(steady_clock::now() - start, milliseconds(450));
    EXPECT_TRUE(player.finished_event().IsSet());

    CMp3Stream stream(&output);
    // TestDecode gives 1 for data that decodes. It gives 0 both for data with no frame at all and
    // for a lone header followed only by zeros.
    EXPECT_EQ(stream.TestDecode(tone_), 1);
    std::vector<uint8_t> no_frames(5000, 0x42);
    EXPECT_EQ(stream.TestDecode(no_frames), 0);
    // A header and nothing that decodes after it.
    EXPECT_EQ(stream.TestDecode(WithHeaderAt(0, 0xFFFB9044, 300)), 0);
}

TEST_F(Mp3PlayerTest, StopOrCancelEndsLoopingPlaysAndBadDataEndsTheLoop) {
    // On the disk driver, so that what reaches the device shows when a play is heard.
    const std::string device_file = folder_.File("out.raw");
    test::AudioEnv disk("disk", device_file);
    SoundOutput output;
    CMp3Player player(&output);
    // A waited looping play ends only when the owner's stop comes.
    ManualResetEvent cancel;
    // Sets the cancel event after 1.2 s from another thread. The waited play must return between
    // 1150 and 1700 ms, which means it kept looping the 0.5 s tone until the cancel came.
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(1200));
        cancel.Set();
    });
    auto start = steady_clock::now();
    player.Play(tone_, true, true, &cancel);
    const auto waited = steady_clock::now() - start;
    stopper.join();
    EXPECT_GE(waited, milliseconds(1150)) << "the looping play ended on its own";
    EXPECT_LT(waited, milliseconds(1700));

    // Not waited, looping, then stopped from the owner once the sound is heard at the device.
    // Past the last of the first play's buffers, which may still be on their way to the file.
    ASSERT_TRUE(test::WaitForOutputToMoveOn(device_file));
    // Output already in the file, so that only what the second play writes is inspected.
    const size_t before = test::ReadAll(device_file).size();
    player.Play(tone_, false, true);
    EXPECT_TRUE(player.started_event().Wait(2000));
    // Into the sound's play, which no event marks: the stop must end it wherever it is.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            const std::vector<uint8_t> out = test::ReadAll(device_file);
            return out.size() > before && test::NonZeroBytes(std::vector<uint8_t>(
                                              out.begin() + static_cast<ptrdiff_t>(before), out.end())) > 0;
        },
        seconds(20), milliseconds(20)));
    start = steady_clock::now();
    player.Stop();
    // Stop must end the looping play within 200 ms.
    EXPECT_LT(steady_clock::now() - start, milliseconds(200));

    // Looping bad data is tried once, not for ever.
    const std::vector<uint8_t> bad = WithHeaderAt(0, 0xFFFB9044, 300);
    player.Play(bad, false, true);
    // Data that does not decode signals its end within 2 s instead of being retried for ever.
    EXPECT_TRUE(player.finished_event().Wait(2000));
    player.Stop();
}

}  // namespace
}  // namespace skenvara
