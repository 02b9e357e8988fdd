// The preview's name bitmap and its steps.
#include "runtime/saver/preview_name.h"

#include <gtest/gtest.h>

#include "platform/log_font.h"
#include "platform/text/font.h"

namespace skenvara {
namespace {

TEST(PreviewNameTest, OneCharacterALineAndOneBlackRow) {
    LogFont description;
    description.height = -11;
    description.weight = 700;
    description.SetFaceName("Arial");
    const Font font(description);
    ASSERT_TRUE(font.ok());
    EXPECT_FALSE(font.resolved().family.empty()) << "no font resolved for Arial";
    const Surface name = RenderPreviewName("Abcdefghij");
    EXPECT_EQ(name.height(), 10 * font.Height() + 1);
    EXPECT_GE(name.width(), 2 * font.TextWidth("W"));
    int coloured = 0;
    for (int y = 0; y < name.height(); ++y)
        for (int x = 0; x < name.width(); ++x) {
            const Pixel p = name.row(y)[x];
            ASSERT_TRUE(p == kBlackPixel || p == kPreviewNameColour) << x << "," << y << " not antialiased";
            coloured += p == kPreviewNameColour;
        }
    EXPECT_GT(coloured, 50);
    for (int x = 0; x < name.width(); ++x) EXPECT_EQ(name.row(name.height() - 1)[x], kBlackPixel);
    // Multi-byte characters count once: "é" and "€" are two lines.
    EXPECT_EQ(RenderPreviewName("\xc3\xa9\xe2\x82\xac").height(), 2 * font.Height() + 1);
    // A stray byte stands alone rather than swallowing the next character.
    EXPECT_EQ(RenderPreviewName("\xc3"
                                "a")
                  .height(),
              2 * font.Height() + 1);
}

TEST(PreviewNameTest, StepsUpAndRestartsFromTheBottom) {
    NameScroll s(320, 240, 30, 100);
    EXPECT_EQ(s.x(), 97 + (320 - 30 - 97) / 2);
    EXPECT_EQ(s.y(), 240);
    for (int i = 0; i < 339; ++i) s.Step();
    EXPECT_EQ(s.y(), -99);  // its last row still shows
    s.Step();
    EXPECT_EQ(s.y(), 240);  // gone: from the bottom again, without a pause
    // A smaller window: centred again, and a name below the new bottom starts there.
    s.Resize(200, 100);
    EXPECT_EQ(s.x(), 97 + (200 - 30 - 97) / 2);
    EXPECT_EQ(s.y(), 100);
}

}  // namespace
}  // namespace skenvara
