#include "platform/util/text_measure.h"

#include <gtest/gtest.h>

namespace skenvara {
namespace {

// Widths per UTF-8 character: 10 pixels by default, with a few narrow and wide letters so that the
// rules are seen to measure the text rather than count it.
class FakeMeasurer : public ITextMeasurer {
public:
    int TextWidth(std::string_view text) const override {
        ++calls;
        int width = 0;
        for (char c : text) {
            if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // continuation byte
            width += c == 'i' ? 3 : c == 'm' ? 15 : 10;
        }
        return width;
    }
    int LineHeight() const override { return 16; }
    mutable int calls = 0;
};

TEST(MeasureMultilineText, WidestLineAndOneLineHeightPerLine) {
    FakeMeasurer m;
    TextExtent e;
    EXPECT_TRUE(MeasureMultilineText(m, "ab\r\ncdef\nxy", &e));
    EXPECT_EQ(e.width, 40);
    EXPECT_EQ(e.height, 48);

    // Only a carriage return belongs to the break: the last letter of a line ended by a bare line feed
    // is measured.
    EXPECT_TRUE(MeasureMultilineText(m, "abcd\nx", &e));
    EXPECT_EQ(e.width, 40);
    EXPECT_EQ(e.height, 32);
    EXPECT_TRUE(MeasureMultilineText(m, "abcd\r\nx", &e));
    EXPECT_EQ(e.width, 40);
    EXPECT_TRUE(MeasureMultilineText(m, "abcd\r\r\nx", &e));
    EXPECT_EQ(e.width, 50);  // only the last carriage return is part of the break

    EXPECT_TRUE(MeasureMultilineText(m, "one", &e));
    EXPECT_EQ(e.height, 16);
}

TEST(MeasureMultilineText, TextWithNothingToMeasureIsFalse) {
    FakeMeasurer m;
    TextExtent e;
    EXPECT_FALSE(MeasureMultilineText(m, "", &e));
    EXPECT_EQ(e.width, 0);
    EXPECT_FALSE(MeasureMultilineText(m, "\r\n\n", &e));
}

// With the fake: "W" is 10 pixels, the mark 40, so rows may start at most at 29980 - 200 - 40.
constexpr int kMaxX = 29740;

TEST(FitTextToWidth, MovesALateRowLeftBeforeCutting) {
    FakeMeasurer m;
    std::string text = "short row";
    int x = 29900;
    FitTextToWidth(m, &text, &x);
    EXPECT_EQ(x, kMaxX);
    EXPECT_EQ(text, "short row");  // 29740 + 90 fits

    x = 100;
    FitTextToWidth(m, &text, &x);
    EXPECT_EQ(x, 100);
}

TEST(FitTextToWidth, CutsTheLongestFittingPrefixAndAddsTheMark) {
    FakeMeasurer m;
    std::string text(30, 'a');
    int x = kMaxX;
    FitTextToWidth(m, &text, &x);
    EXPECT_EQ(text, std::string(20, 'a') + "  >>");  // 29740 + 40 + 200 = 29980

    text = std::string(24, 'a');  // ends exactly at the limit: kept whole
    x = kMaxX;
    FitTextToWidth(m, &text, &x);
    EXPECT_EQ(text, std::string(24, 'a'));
}

TEST(FitTextToWidth, FindsTheSameCutAsDroppingOneCharacterAtATime) {
    FakeMeasurer m;
    for (const std::string& pattern : {std::string("im"), std::string("mmi a"), std::string("iiiim")}) {
        std::string original;
        while (original.size() < 4000) original += pattern;
        for (int x : {0, 1000, 29000, kMaxX}) {
            std::string text = original;
            int moved = x;
            FitTextToWidth(m, &text, &moved);

            std::string expected = original;
            if (moved + m.TextWidth(expected) > kListRowLimit) {
                expected.pop_back();
                while (moved + 40 + m.TextWidth(expected) > kListRowLimit) expected.pop_back();
                expected += "  >>";
            }
            EXPECT_EQ(text, expected) << pattern << " at " << x;
        }
    }
}

TEST(FitTextToWidth, CutsWholeUtf8CharactersInFewMeasurements) {
    FakeMeasurer m;
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "\xc3\xa9";  // "é"
    int x = 0;
    m.calls = 0;
    FitTextToWidth(m, &text, &x);
    // 0 + 40 + 10 * n <= 29980: 2994 characters of two bytes each.
    EXPECT_EQ(text, [] {
        std::string s;
        for (int i = 0; i < 2994; ++i) s += "\xc3\xa9";
        return s + "  >>";
    }());
    EXPECT_LT(m.calls, 40);  // not one measurement per character of a 100 000-character row
}

}  // namespace
}  // namespace skenvara
