#include "platform/canvas/surface.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/canvas/colour.h"

namespace skenvara {
namespace {

TEST(Colour, ColorRefAndPixelSwapRedAndBlue) {
    EXPECT_EQ(PixelFromColorRef(0x00332211u), 0xFF112233u);
    EXPECT_EQ(ColorRefFromPixel(0xFF112233u), 0x00332211u);
    // The palette byte of a colour value is no colour; the pixel's top byte is always 0xFF.
    EXPECT_EQ(PixelFromColorRef(0x01332211u), 0xFF112233u);
    EXPECT_EQ(PixelFromColorRef(kInvalidColorRef), kWhitePixel);
    for (ColorRef c : {0x000000u, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0xE0E0E0u, 0x123456u}) {
        EXPECT_EQ(ColorRefFromPixel(PixelFromColorRef(c)), c);
    }
    EXPECT_EQ(MakePixel(0x11, 0x22, 0x33), PixelFromColorRef(0x332211u));
}

TEST(Surface, CreateRefusesSizesOutOfBounds) {
    EXPECT_FALSE(Surface::Create(-1, 10));
    EXPECT_FALSE(Surface::Create(10, -1));
    EXPECT_FALSE(Surface::Create(Surface::kMaxDimension + 1, 1));
    EXPECT_FALSE(Surface::Create(Surface::kMaxDimension, Surface::kMaxDimension));  // too many pixels
    EXPECT_THROW(Surface(-5, 5), std::length_error);

    auto empty = Surface::Create(0, 7);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    auto s = Surface::Create(3, 2, 0xFF010203u);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width(), 3);
    EXPECT_EQ(s->height(), 2);
    EXPECT_EQ(s->stride(), 3);
    EXPECT_EQ(s->at(2, 1), 0xFF010203u);
}

TEST(Surface, WrapViewsCallerPixelsAndCopiesOwnTheirs) {
    // 3 x 2 pixels in rows of 5: the two padding pixels of each row must never be touched.
    std::vector<Pixel> memory(10, 0xAAAAAAAAu);
    EXPECT_FALSE(Surface::Wrap(memory.data(), 3, 2, 2)) << "stride below width";
    EXPECT_FALSE(Surface::Wrap(nullptr, 3, 2, 5));
    auto view = Surface::Wrap(memory.data(), 3, 2, 5);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->owns_pixels());
    view->Fill(kBlackPixel);
    EXPECT_EQ(memory, (std::vector<Pixel>{kBlackPixel, kBlackPixel, kBlackPixel, 0xAAAAAAAAu, 0xAAAAAAAAu,
                                          kBlackPixel, kBlackPixel, kBlackPixel, 0xAAAAAAAAu, 0xAAAAAAAAu}));

    Surface copy = *view;
    EXPECT_TRUE(copy.owns_pixels());
    EXPECT_EQ(copy.stride(), 3);
    copy.at(0, 0) = kWhitePixel;
    EXPECT_EQ(memory[0], kBlackPixel);

    Surface moved = std::move(copy);
    EXPECT_EQ(moved.at(0, 0), kWhitePixel);
    EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from surface is empty
}

}  // namespace
}  // namespace skenvara
