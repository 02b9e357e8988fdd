// Every fade, cell, bar and band effect ends with exactly the new image on the item's rectangle (Fade To
// Black: black) and the rest of the window untouched, at any size and wherever the item lies.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/engine/painting/effects/effect_scene.h"

namespace skenvara::test {
namespace {

constexpr int kWindowWidth = 96;
constexpr int kWindowHeight = 64;

struct Geometry {
    const char* name;
    int w;
    int h;
    Point at;
};

const Geometry kGeometries[] = {
    {"OnePixel", 1, 1, {0, 0}},
    {"ThreeByThree", 3, 3, {5, 4}},
    {"Odd", 17, 9, {2, 3}},
    {"TallNarrow", 1, 40, {10, 0}},
    {"WideFlat", 70, 2, {0, 10}},
    {"EvenCells", 64, 32, {8, 8}},
    {"WholeWindow", kWindowWidth, kWindowHeight, {0, 0}},
    {"OffTopLeft", 45, 37, {-10, -6}},
    {"OffBottomRight", 45, 37, {60, 40}},
    {"OffLeftAndBottom", 33, 50, {-5, 30}},
};

const int kIds[] = {4, 5, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 65, 66};

class FinalPictureTest : public testing::TestWithParam<std::tuple<int, Geometry>> {};

TEST_P(FinalPictureTest, ItemShowsTheNewImageAndNothingElseChanges) {
    const auto& [id, g] = GetParam();
    EffectScene scene(kWindowWidth, kWindowHeight, g.w, g.h, g.at);
    scene.Run(id, 700);
    if (id == 65) {
        EXPECT_TRUE(scene.Shows(scene.window_surface, [](int, int) { return kBlackPixel; }));
    } else {
        EXPECT_TRUE(scene.ShowsNewImage());
    }
}

INSTANTIATE_TEST_SUITE_P(AllSizes, FinalPictureTest,
                         testing::Combine(testing::ValuesIn(kIds), testing::ValuesIn(kGeometries)),
                         [](const auto& test) {
                             return "Id" + std::to_string(std::get<0>(test.param)) + "_" +
                                    std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace skenvara::test
