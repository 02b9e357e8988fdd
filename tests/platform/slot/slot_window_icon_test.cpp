// The slot's icon images as a window icon: both sizes, colours and the mask's transparency kept.
#include "platform/slot/slot_window_icon.h"

#include <gtest/gtest.h>

#include "tests/support/icon_fixtures.h"

namespace skenvara {
namespace {

// A red image of `side` pixels whose top-left pixel is masked.
std::vector<uint8_t> RedIcon(int side) {
    std::vector<uint8_t> b = testing::IconImageBytes(side, 4);
    b[40 + 4 + 2] = 255;  // palette entry 1: red
    const size_t colour_row = (size_t(side) * 4 + 31) / 32 * 4, mask_row = (size_t(side) + 31) / 32 * 4;
    for (size_t i = 0; i < colour_row * size_t(side); ++i) b[40 + 64 + i] = 0x11;
    b[40 + 64 + colour_row * size_t(side) + mask_row * size_t(side - 1)] = 0x80;  // top row, stored last
    return b;
}

TEST(SlotWindowIcon, KeepsColoursAndTransparency) {
    const QImage image = IconImageToQImage(RedIcon(16));
    ASSERT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixel(0, 0), 0u);
    EXPECT_EQ(image.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(15, 15), 0xFFFF0000u);
    EXPECT_TRUE(IconImageToQImage(std::vector<uint8_t>(100, 0)).isNull());
}

TEST(SlotWindowIcon, CarriesBothSizes) {
    SlotContents slot;
    slot.small_icon = RedIcon(16);
    slot.large_icon = RedIcon(32);
    const QList<QSize> sizes = SlotWindowIcon(slot).availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    slot.large_icon.pop_back();  // a damaged part is left out, the other stays
    EXPECT_EQ(SlotWindowIcon(slot).availableSizes(), QList<QSize>{QSize(16, 16)});
}

}  // namespace
}  // namespace skenvara
