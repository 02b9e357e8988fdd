/*
 * Tests RecordEffectFrames and CheckEffectFramesRequest. Record collects every picture handed to
 * the callback. The tests check the frame count against result.frames, that a recording cut by
 * every and max_frames ends on the same last picture as a whole one, that bad requests are refused
 * by both functions with an error text, and that a callback returning false stops the recording.
 */
#include "tools/scene/effect_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace skenvara {
namespace {

std::vector<Surface> Record(const EffectFramesRequest& request, EffectFramesResult* result) {
    std::vector<Surface> frames;
    std::string error;
    EXPECT_TRUE(RecordEffectFrames(
        request,
        [&](const Surface& picture, int index) {
            // The index must equal the number of pictures taken so far, so frames arrive in order
            // with no gaps.
            EXPECT_EQ(index, static_cast<int>(frames.size()));
            frames.push_back(picture);
            return true;
        },
        result, &error))
        << error;
    return frames;
}

TEST(EffectFramesTest, OneFramePerPauseAndTheFinishedPictureLast) {
    EffectFramesRequest request;
    request.effect = 21;  // Cover Down: a pause per row
    request.width = 40;
    request.height = 30;
    request.item_width = 20;
    request.item_height = 10;
    // The item covers x 5..24 and y 4..13 of the 40x30 picture.
    request.at = Point{5, 4};
    EffectFramesResult result;
    const std::vector<Surface> frames = Record(request, &result);
    ASSERT_EQ(result.frames, static_cast<int>(frames.size()));
    EXPECT_FALSE(result.cut);
    ASSERT_GE(frames.size(), 3u);
    // The pictures change as the item comes in, and the item is whole at the end.
    EXPECT_NE(frames.front().at(10, 10), frames.back().at(10, 10));
    EXPECT_EQ(frames.back().at(5, 4), kWhitePixel);    // the item's frame, top-left
    // 5 + 20 - 1 = 24 and 4 + 10 - 1 = 13, the last pixel inside the item.
    EXPECT_EQ(frames.back().at(24, 13), kWhitePixel);  // and bottom-right
    EXPECT_NE(frames.back().at(25, 14), kWhitePixel);  // nothing beyond it
}

// Cut by --max-frames, a recording still ends on the finished picture, also for effects that would stop
// half-way when asked to (the dissolve).
TEST(EffectFramesTest, ACutRecordingEndsOnTheFinishedPicture) {
    // Each effect is recorded twice, once whole and once cut, from the same request.
    for (const int effect : {21, 5, 40}) {
        SCOPED_TRACE(effect);
        EffectFramesRequest request;
        request.effect = effect;
        request.width = 40;
        request.height = 30;
        request.item_width = 20;
        request.item_height = 10;
        request.at = Point{5, 4};
        EffectFramesResult whole_result, cut_result;
        const std::vector<Surface> whole = Record(request, &whole_result);
        request.every = 4;
        request.max_frames = 2;
        const std::vector<Surface> cut = Record(request, &cut_result);
        ASSERT_FALSE(whole_result.cut);
        EXPECT_TRUE(cut_result.cut);
        // The cut recording keeps exactly max_frames pictures, and the last of them must match the
        // whole recording's last picture pixel by pixel.
        ASSERT_EQ(cut.size(), 2u);
        // Guards whole.back() below.
        ASSERT_FALSE(whole.empty());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(cut.back().at(x, y), whole.back().at(x, y)) << x << "," << y;
    }
}

TEST(EffectFramesTest, RejectsRequestsItCannotRun) {
    // Builds a request with a valid picture size, then applies one change, so each entry breaks a
    // single field.
    const auto with = [](auto change) {
        EffectFramesRequest r;
        r.width = 40;
        r.height = 30;
        change(r);
        return r;
    };
    const EffectFramesRequest bad[] = {
        with([](EffectFramesRequest& r) { r.effect = 3; }),
        with([](EffectFramesRequest& r) { r.effect = 88; }),
        with([](EffectFramesRequest& r) { r.width = 0; }),
        with([](EffectFramesRequest& r) { r.height = 9000; }),
        with([](EffectFramesRequest& r) { r.item_width = -1; }),
        with([](EffectFramesRequest& r) {
            r.at = Point{-100000, 0};
        }),
        with([](EffectFramesRequest& r) { r.every = 0; }),
        with([](EffectFramesRequest& r) { r.max_frames = 0; }),
    };
    for (const EffectFramesRequest& r : bad) {
        std::string error;
        EXPECT_FALSE(CheckEffectFramesRequest(r, &error));
        EXPECT_FALSE(error.empty());
        // The recorder must refuse the same request even with a null result.
        EXPECT_FALSE(RecordEffectFrames(
            r, [](const Surface&, int) { return true; }, nullptr, &error));
    }
}

TEST(EffectFramesTest, AFailedWriteEndsTheRecording) {
    EffectFramesRequest request;
    request.effect = 13;
    request.width = 40;
    request.height = 30;
    int calls = 0;
    std::string error;
    EXPECT_FALSE(RecordEffectFrames(
        request, [&](const Surface&, int) { return ++calls < 3; }, nullptr, &error));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace skenvara
