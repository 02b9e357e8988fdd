#include "platform/video/video_file.h"

#include <gtest/gtest.h>

#include "platform/sync/thread.h"
#include "tests/support/h264_size_patch.h"
#include "tests/support/peak_memory.h"
#include "tests/support/video_fixtures.h"

namespace skenvara {
namespace {

using test::SoundFolder;

struct Decoded {
    std::vector<Surface> pictures;
    std::vector<double> seconds;
    size_t sound_bytes = 0;
    VideoFile::Step last = VideoFile::Step::Failed;
};

Decoded DecodeAll(VideoFile& file) {
    Decoded d;
    Surface picture(1, 1);
    std::vector<uint8_t> sound;
    double at = 0;
    while ((d.last = file.Next(picture, at, &sound)) == VideoFile::Step::Picture) {
        d.pictures.push_back(picture);
        d.seconds.push_back(at);
    }
    d.sound_bytes = sound.size();
    return d;
}

class VideoFileTest : public ::testing::TestWithParam<test::VideoSpec> {
protected:
    SoundFolder folder;
};

// Every picture equals ffmpeg's own conversion of it, in order, at its timestamp; the sound comes out in
// the output's format at the video's length. From a file and from memory alike, and again after a rewind.
TEST_P(VideoFileTest, PicturesEqualFfmpegsOwnFrames) {
    const test::VideoSpec v = GetParam();
    const std::string avi = test::MakeAvi(folder, v);
    ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
    const std::vector<Surface> reference = test::ReferenceFrames(folder, avi, v.width, v.height);
    ASSERT_EQ(reference.size(), size_t(v.rate * v.seconds));
    const std::vector<uint8_t> bytes = SoundFolder::Read(avi);

    VideoFile from_file, from_memory;
    ASSERT_TRUE(from_file.Open(avi)) << from_file.error();
    ASSERT_TRUE(from_memory.OpenMemory(bytes)) << from_memory.error();
    for (VideoFile* file : {&from_file, &from_memory}) {
        EXPECT_EQ(file->width(), v.width);
        EXPECT_EQ(file->height(), v.height);
        EXPECT_EQ(file->has_sound(), v.sound);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const Decoded d = DecodeAll(*file);
            EXPECT_EQ(d.last, VideoFile::Step::End);
            ASSERT_EQ(d.pictures.size(), reference.size());
            for (size_t i = 0; i < reference.size(); ++i) {
                EXPECT_TRUE(test::HoldsAt(d.pictures[i], reference[i], 0, 0)) << "picture " << i;
                EXPECT_NEAR(d.seconds[i], double(i) / v.rate, 1e-6) << "picture " << i;
            }
            // 16-bit stereo at 44.1 kHz, within a packet of the video's length.
            const double sound_seconds = double(d.sound_bytes) / (44100 * 4);
            if (v.sound)
                EXPECT_NEAR(sound_seconds, v.seconds, 0.1);
            else
                EXPECT_EQ(d.sound_bytes, 0u);
            ASSERT_TRUE(file->Rewind());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, VideoFileTest,
                         ::testing::Values(test::kMjpeg, test::kMpeg4Pcm, test::kMjpegOdd),
                         [](const auto& kind) { return std::string(kind.param.name); });

// What is not a playable video fails to open with a reason, and nothing is decoded from it.
TEST(VideoFileBadInputTest, FailsCleanly) {
    SoundFolder folder;
    const std::string avi = test::MakeAvi(folder, test::kMjpeg);
    ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
    const std::vector<uint8_t> good = SoundFolder::Read(avi);
    const std::string wav = folder.File("tone.wav");
    ASSERT_TRUE(SoundFolder::Run("sox -n -r 8000 -c 1 " + wav + " synth 0.2 sine 440"));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"RIFF header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"sound without a picture", SoundFolder::Read(wav)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFile file;
        EXPECT_FALSE(file.OpenMemory(c.bytes));
        EXPECT_FALSE(file.error().empty());
        EXPECT_FALSE(file.is_open());
        Surface picture(1, 1);
        double at = 0;
        EXPECT_EQ(file.Next(picture, at, nullptr), VideoFile::Step::Failed);
    }
    VideoFile missing;
    EXPECT_FALSE(missing.Open(folder.File("none.avi")));
    EXPECT_NE(missing.error().find("none.avi"), std::string::npos);
}

// A file cut in the middle plays the pictures it holds and then ends.
TEST(VideoFileBadInputTest, TruncatedFileEndsAfterWhatItHolds) {
    SoundFolder folder;
    const std::string avi = test::MakeAvi(folder, test::kMjpeg);
    ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
    std::vector<uint8_t> bytes = SoundFolder::Read(avi);
    bytes.resize(bytes.size() / 2);
    VideoFile file;
    ASSERT_TRUE(file.OpenMemory(bytes)) << file.error();
    const Decoded d = DecodeAll(file);
    EXPECT_NE(d.last, VideoFile::Step::Picture);
    EXPECT_GT(d.pictures.size(), 0u);
    EXPECT_LT(d.pictures.size(), 10u);
}

// Streams whose sequence header claims pictures of 16000 x 16000 (1.3 GB as the decoder would make them)
// while their slices hold 64 x 64: refused when the file is opened, or, when the claim comes after pictures
// of the right size, no picture is made of it. Nothing of that size is allocated either way.
TEST(VideoClaimTest, HeaderClaimingAHugePictureMakesNoPictureOfIt) {
    SoundFolder folder;
    const std::string raw = test::MakeH264(folder, "small", 64, 64, 3);
    // Longer than the opening's probe reads, so that the claim reaches the decoder only.
    const std::string longer = test::MakeH264(folder, "longer", 64, 64, 300);
    ASSERT_FALSE(raw.empty() || longer.empty()) << "ffmpeg (with libx264) is missing";
    const std::vector<uint8_t> claiming = test::PatchH264Size(SoundFolder::Read(raw), 16000, 16000);
    ASSERT_FALSE(claiming.empty());
    std::vector<uint8_t> later = SoundFolder::Read(longer);
    later.insert(later.end(), claiming.begin(), claiming.end());
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        bool opens;
    };
    for (const Case& c : {Case{"claiming from the start", claiming, false},
                          Case{"claiming after 300 pictures", later, true}}) {
        SCOPED_TRACE(c.name);
        test::PeakMemory peak;
        VideoFile file;
        ASSERT_EQ(file.OpenMemory(c.bytes), c.opens) << file.error();
        if (c.opens) {
            const Decoded d = DecodeAll(file);
            EXPECT_EQ(d.pictures.size(), 300u);
            for (const Surface& picture : d.pictures) EXPECT_EQ(picture.width(), 64);
        }
        std::printf("%s: the peak grew by %llu MiB\n", c.name,
                    static_cast<unsigned long long>(peak.GrowthMiB()));
        EXPECT_LT(peak.GrowthMiB(), 256u * test::kShadowFactor);
    }
}

// Only the part of each picture that the view names is converted, its edges moved out to the picture's
// colour samples (two pixels apart in 4:2:0): a video larger than the window is never converted whole.
// Without a view the whole picture is; a view beside the picture converts its first samples.
TEST(VideoViewTest, OnlyThePartInTheViewIsConverted) {
    SoundFolder folder;
    const std::string avi = test::MakeAvi(folder, test::kMjpeg);  // 48 x 32, 4:2:0
    ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
    const std::vector<Surface> reference = test::ReferenceFrames(folder, avi, 48, 32);
    ASSERT_FALSE(reference.empty());
    struct Case {
        const char* name;
        Rect view;
        Rect part;
    };
    const Case cases[] = {
        {"inside", Rect{5, 3, 25, 19}, Rect{4, 2, 26, 20}},
        {"over the top left corner", Rect{-10, -10, 10, 10}, Rect{0, 0, 10, 10}},
        {"over the bottom right corner", Rect{40, 30, 60, 50}, Rect{40, 30, 48, 32}},
        {"beside the picture", Rect{100, 0, 120, 20}, Rect{0, 0, 2, 2}},
        {"no view", Rect{}, Rect{0, 0, 48, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFile file;
        file.set_view(c.view);
        ASSERT_TRUE(file.Open(avi)) << file.error();
        Surface picture(1, 1);
        Point origin{-1, -1};
        double at = 0;
        ASSERT_EQ(file.Next(picture, origin, at, nullptr), VideoFile::Step::Picture);
        EXPECT_EQ(origin, (Point{c.part.left, c.part.top}));
        ASSERT_EQ(picture.width(), c.part.Width());
        ASSERT_EQ(picture.height(), c.part.Height());
        Surface expected(c.part.Width(), c.part.Height());
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                expected.at(x, y) = reference[0].at(c.part.left + x, c.part.top + y);
        EXPECT_TRUE(test::HoldsAt(picture, expected, 0, 0));
    }
}

// A video whose decoder would hold more pictures than kMaxDecoderBytes takes is refused when it opens,
// before any of them is made: a stream of 231 KB at 8192 x 8192 in 4:4:4 took 1 GB, 1.4 GB in 10 bits
// (a picture of 192 and of 384 MiB, and its decoder keeps two). The largest 4:2:0 pictures still play
// within the budget, converted only where they are seen; a stream that turns to such pictures on the way
// stops there with the same reason.
TEST(VideoBudgetTest, PicturesBeyondTheDecodersBudgetAreRefused) {
    SoundFolder folder;
    const std::string full = test::MakeH264(folder, "full", 8192, 8192, 1, "color", "yuv444p");
    const std::string deep = test::MakeH264(folder, "deep", 8192, 8192, 1, "color", "yuv444p10le");
    const std::string large = test::MakeH264(folder, "large", 8192, 8192, 2, "color");
    const std::string small = test::MakeH264(folder, "small", 64, 64, 3);
    ASSERT_FALSE(full.empty() || deep.empty() || large.empty() || small.empty()) << "ffmpeg with libx264";
    for (const std::string& refused : {full, deep}) {
        SCOPED_TRACE(refused);
        test::PeakMemory peak;
        VideoFile file;
        EXPECT_FALSE(file.Open(refused));
        EXPECT_NE(file.error().find("MiB at once"), std::string::npos) << file.error();
        EXPECT_LT(peak.GrowthMiB(), 64u * test::kShadowFactor);
    }
    {
        test::PeakMemory peak;
        VideoFile file;
        file.set_view(Rect{0, 0, 320, 240});
        ASSERT_TRUE(file.Open(large)) << file.error();
        const Decoded d = DecodeAll(file);
        EXPECT_EQ(d.last, VideoFile::Step::End);
        ASSERT_EQ(d.pictures.size(), 2u);
        EXPECT_EQ(d.pictures[0].width(), 320);
        EXPECT_LT(peak.GrowthBytes(),
                  (uint64_t(VideoFile::kMaxDecoderBytes) + (uint64_t(96) << 20)) * test::kShadowFactor);
    }
    std::vector<uint8_t> turning = SoundFolder::Read(small);
    const std::vector<uint8_t> tail = SoundFolder::Read(full);
    turning.insert(turning.end(), tail.begin(), tail.end());
    VideoFile file;
    ASSERT_TRUE(file.OpenMemory(turning)) << file.error();
    const Decoded d = DecodeAll(file);
    EXPECT_EQ(d.pictures.size(), 3u);
    EXPECT_EQ(d.last, VideoFile::Step::Failed);
    EXPECT_NE(file.error().find("MiB at once"), std::string::npos) << file.error();
}

// The cancel check ends the opening at once, and a conversion under way between its bands of rows: a stop
// set from another thread while a large picture is converted ends Next with Failed.
TEST(VideoStopTest, CancelEndsOpeningAndConversion) {
    SoundFolder folder;
    const std::string avi = test::MakeAvi(folder, test::kMjpeg);
    ASSERT_FALSE(avi.empty()) << "ffmpeg is missing";
    VideoFile stopped_early;
    stopped_early.set_cancel([] { return true; });
    EXPECT_FALSE(stopped_early.Open(avi));
    EXPECT_NE(stopped_early.error().find("stopped"), std::string::npos) << stopped_early.error();

    // 4096 x 4096: sixteen bands of rows, whose first conversion writes 64 MiB of fresh memory.
    const std::string large = test::MakeH264(folder, "large", 4096, 4096, 2, "color");
    ASSERT_FALSE(large.empty());
    ManualResetEvent converting, stop;
    int asked = 0;  // the decoding thread's
    VideoFile file;
    file.set_cancel([&] {
        // Once at the loop's turns, then before each band: the fourth question comes from the conversion.
        if (++asked == 4) converting.Set();
        return stop.IsSet();
    });
    ASSERT_TRUE(file.Open(large)) << file.error();
    asked = 0;
    converting.Reset();
    VideoFile::Step step = VideoFile::Step::Picture;
    Thread decoder;
    ASSERT_TRUE(decoder.Start([&] {
        Surface picture(1, 1);
        double at = 0;
        step = file.Next(picture, at, nullptr);
    }));
    ASSERT_TRUE(converting.Wait(20000));
    stop.Set();
    decoder.Join();
    EXPECT_EQ(step, VideoFile::Step::Failed);
    EXPECT_EQ(file.error(), "stopped");
    EXPECT_LT(asked, 16 + 4);  // not every band was converted
}

}  // namespace
}  // namespace skenvara
