// Font resolution, measuring and one-bit drawing. The expectations name the fonts that scripts/install-deps
// installs (DejaVu, Liberation 2, Wine's Tahoma); with other fonts the family checks say so first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/font.h"
#include "platform/util/text_measure.h"

namespace skenvara {
namespace {

// Builds a LogFont with only the fields these tests vary. A negative height asks for an em size
// and a positive one for a whole cell height.
LogFont MakeFont(const char* face, int height, int weight = 0, bool italic = false) {
    LogFont font;
    font.height = height;
    font.weight = weight;
    font.italic = italic ? 1 : 0;
    font.SetFaceName(face);
    return font;
}

// Collects every distinct pixel value on the surface. The tests use it to show that drawing adds
// only the ink colour and no blended shades.
std::set<Pixel> Colours(const Surface& s) {
    std::set<Pixel> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) out.insert(s.at(x, y));
    return out;
}

// The box around the pixels that differ from `background`; empty when none do.
Rect InkBox(const Surface& s, Pixel background) {
    // The box starts inverted, with left and top at the far edge and right and bottom at 0, so the
    // first ink pixel sets all four sides. If no pixel differs, the box stays inverted.
    Rect box{s.width(), s.height(), 0, 0};
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.IsEmpty() ? Rect{} : box;
}

struct Resolution {
    const char* face;
    const char* family;
};

TEST(FontResolverTest, WindowsFamiliesResolveToInstalledStandIns) {
    const Resolution cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},
        {"Tahoma", "Tahoma"},
        {"MS Sans Serif", "Tahoma"},
        {"DejaVu Serif", "DejaVu Serif"},
    };
    // Face names match regardless of case. Each result must name a readable file and need no
    // synthesised style.
    for (const Resolution& c : cases) {
        const ResolvedFont found = ResolveFont(MakeFont(c.face, -12));
        EXPECT_EQ(found.family, c.family) << c.face;
        // access with R_OK checks that the resolved file exists and that this process can read it.
        EXPECT_EQ(access(found.file.c_str(), R_OK), 0) << c.face << ": " << found.file;
        EXPECT_FALSE(found.synthetic_bold || found.synthetic_italic) << c.face;
    }
}

TEST(FontResolverTest, UnknownNamesFallBackByPitchAndFamily) {
    LogFont font = MakeFont("No Such Font Anywhere", -12);
    EXPECT_EQ(ResolveFont(font).family, "DejaVu Sans");
    // With the name unknown, only the pitch-and-family byte steers the choice, and either
    // installed monospace family is accepted.
    font.pitch_and_family = 0x31;  // fixed pitch, modern
    const std::string mono = ResolveFont(font).family;
    EXPECT_TRUE(mono == "DejaVu Sans Mono" || mono == "Liberation Mono") << mono;
    font.pitch_and_family = 0x12;  // variable pitch, roman
    const std::string serif = ResolveFont(font).family;
    EXPECT_TRUE(serif == "DejaVu Serif" || serif == "Liberation Serif") << serif;

    // An empty name yields only the generic family for its pitch. A known name lists its
    // substitute families, then the name itself, then the generic fallback, in that order.
    EXPECT_EQ(FontFamilyCandidates("", 0x31), std::vector<std::string>{"monospace"});
    EXPECT_EQ(FontFamilyCandidates("ARIAL", 0),
              (std::vector<std::string>{"Liberation Sans", "Arimo", "ARIAL", "sans-serif"}));
}

TEST(FontResolverTest, StylesPickFacesOrAskForSynthesis) {
    const ResolvedFont bold = ResolveFont(MakeFont("Arial", -12, 700));
    // Weight 700 picks the bold face file itself, so no synthetic bold is asked for.
    EXPECT_NE(bold.file.find("LiberationSans-Bold.ttf"), std::string::npos) << bold.file;
    EXPECT_FALSE(bold.synthetic_bold);
    const ResolvedFont italic = ResolveFont(MakeFont("Times New Roman", -12, 400, true));
    EXPECT_NE(italic.file.find("LiberationSerif-Italic.ttf"), std::string::npos) << italic.file;
    // Wine's Tahoma has no italic face: the upright one is slanted.
    const ResolvedFont slanted = ResolveFont(MakeFont("Tahoma", -12, 400, true));
    EXPECT_EQ(slanted.family, "Tahoma");
    EXPECT_TRUE(slanted.synthetic_italic);
}

TEST(FontTest, HeightsGiveEmOrCellSize) {
    const Font em(MakeFont("DejaVu Sans", -20));
    ASSERT_TRUE(em.ok());
    // A negative height is the em size, so -20 gives a pixel size of 20.
    EXPECT_EQ(em.pixel_size(), 20);
    // DejaVu Sans: units per em 2048, Windows ascent 1901 and descent 483.
    EXPECT_EQ(em.ascent(), 19);
    // 19 is 1901 × 20 / 2048 = 18.56 rounded, and 5 is 483 × 20 / 2048 = 4.72 rounded. Together
    // they make the cell Height of 24 that the multiline extent below relies on.
    EXPECT_EQ(em.descent(), 5);
    const Font cell(MakeFont("DejaVu Sans", 24));
    EXPECT_EQ(cell.pixel_size(), 21);  // 24 * 2048 / 2384, rounded
    // A positive height is the whole cell, ascent plus descent (2384 units), so Height gives back
    // the requested 24.
    EXPECT_EQ(cell.Height(), 24);
    // Extreme stored heights are held to the limit rather than overflowing.
    EXPECT_EQ(Font(MakeFont("DejaVu Sans", INT32_MIN)).pixel_size(), Font::kMaxPixelSize);
    EXPECT_EQ(Font(MakeFont("DejaVu Sans", INT32_MAX)).pixel_size(), Font::kMaxPixelSize);
}

TEST(FontTest, WidthsAreSumsOfWholePixelAdvances) {
    const Font font(MakeFont("DejaVu Sans", -20));
    ASSERT_EQ(font.resolved().family, "DejaVu Sans");
    // Advances are whole pixels before they are summed, so "Hello" at 20 px is 51 and the widths
    // of pieces add up exactly.
    EXPECT_EQ(font.TextWidth("Hello"), 51);
    EXPECT_EQ(font.TextWidth(""), 0);
    EXPECT_EQ(font.TextWidth("AVAV"), 2 * font.TextWidth("AV"));  // no kerning
    EXPECT_EQ(font.TextWidth("H\xC3\xA9"), font.TextWidth("H") + font.TextWidth("\xC3\xA9"));
    // Bytes that are not UTF-8 measure as replacement characters, one each.
    EXPECT_EQ(font.TextWidth("\xFF\xC3"), 2 * font.TextWidth("\xEF\xBF\xBD"));
    EXPECT_GT(font.TextWidth("\xFF"), 0);

    FontMeasurer measurer(font);
    TextExtent extent;
    // \r\n splits the text into two lines. The width is that of the wider line, "Hello" at 51, and
    // the height is two cells of 24.
    ASSERT_TRUE(MeasureMultilineText(measurer, "Hello\r\nHi", &extent));
    EXPECT_EQ(extent.width, 51);
    EXPECT_EQ(extent.height, 2 * 24);
}

TEST(FontTest, DrawsOnlyTheTextColourInsideTheCell) {
    const Font font(MakeFont("Arial", -20));
    ASSERT_EQ(font.resolved().family, "Liberation Sans");
    Surface s(80, 40, MakePixel(0xE0, 0xE0, 0xE0));
    const Pixel ink = MakePixel(0x12, 0x34, 0x56);
    // Drawing is one-bit: each pixel either keeps the background or takes the ink, with no
    // antialiasing shades.
    font.DrawLine(s, 5, 3, "Hello", ink);
    EXPECT_EQ(Colours(s), (std::set<Pixel>{MakePixel(0xE0, 0xE0, 0xE0), ink}));
    const Rect box = InkBox(s, MakePixel(0xE0, 0xE0, 0xE0));
    EXPECT_GE(box.left, 5);
    EXPECT_LE(box.right, 5 + font.TextWidth("Hello"));
    EXPECT_GE(box.top, 3);
    EXPECT_LE(box.bottom, 3 + font.Height());
    EXPECT_GT(box.Height(), font.pixel_size() / 2);  // "H" and "l" stand most of the ascent high
}

TEST(FontTest, DrawingIsClippedToTheSurface) {
    const Font font(MakeFont("DejaVu Sans", -30, 0, false));
    Surface s(10, 10, kWhitePixel);
    // The positions lie far outside, straddle each edge, or sit just inside the 10 × 10 surface.
    // None may write outside it.
    for (int x : {-1000, -15, -5, 0, 5, 9, 10, 1000})
        for (int y : {-1000, -20, -5, 5, 9, 1000}) font.DrawLine(s, x, y, "WgjQ|", kBlackPixel);
    EXPECT_EQ(Colours(s), (std::set<Pixel>{kWhitePixel, kBlackPixel}));
    Surface empty;
    // A default Surface has no pixels, and drawing on it must simply do nothing.
    font.DrawLine(empty, 0, 0, "W", kBlackPixel);
}

TEST(FontTest, UnderlineAndSyntheticStylesChangeThePixels) {
    LogFont plain = MakeFont("Tahoma", -20);
    LogFont underlined = plain;
    underlined.underline = 1;
    LogFont slanted = plain;
    slanted.italic = 1;
    const Font a(plain), b(underlined), c(slanted);
    // The italic request must be met by slanting; otherwise the comparison below would measure a
    // real italic face instead.
    ASSERT_TRUE(c.resolved().synthetic_italic);
    Surface sa(60, 30, kWhitePixel), sb(60, 30, kWhitePixel), sc(60, 30, kWhitePixel);
    a.DrawLine(sa, 2, 0, "lol", kBlackPixel);
    b.DrawLine(sb, 2, 0, "lol", kBlackPixel);
    c.DrawLine(sc, 2, 0, "lol", kBlackPixel);
    // The underline runs under the whole advance, below the baseline, where "lol" has no ink.
    auto full_row = [&](const Surface& s, int y) {
        for (int x = 2; x < 2 + a.TextWidth("lol"); ++x)
            if (s.at(x, y) != kBlackPixel) return false;
        return true;
    };
    int underline_rows = 0;
    // Rows from the ascent to the cell bottom lie below the baseline. Only the underlined drawing
    // fills one of them across the full advance.
    for (int y = a.ascent(); y < a.Height(); ++y) {
        underline_rows += full_row(sb, y);
        EXPECT_FALSE(full_row(sa, y));
    }
    EXPECT_GE(underline_rows, 1);
    // "lol" has no descenders, so the plain drawing's ink stays above the baseline.
    EXPECT_LE(InkBox(sa, kWhitePixel).bottom, a.ascent());
    // A slanted "l" leans right at the top.
    EXPECT_EQ(c.TextWidth("lol"), a.TextWidth("lol"));
    EXPECT_GT(InkBox(sc, kWhitePixel).right, InkBox(sa, kWhitePixel).right);
}

TEST(FontTest, LargeGlyphsSurviveTheGlyphCacheFilling) {
    // Well over 100 KB a glyph at this size: the letters below overflow the cache (4 MB a face).
    const Font font(MakeFont("DejaVu Sans", -1500));
    ASSERT_TRUE(font.ok());
    Surface first(300, 300, kWhitePixel);
    // The negative offsets put part of each very large glyph onto the 300 × 300 surface.
    font.DrawLine(first, -100, -400, "A", kBlackPixel);
    ASSERT_NE(InkBox(first, kWhitePixel), Rect{});
    for (char c = 'B'; c <= 'z'; ++c) {
        Surface s(300, 300, kWhitePixel);
        font.DrawLine(s, -100, -400, std::string(1, c), kBlackPixel);
    }
    Surface again(300, 300, kWhitePixel);
    font.DrawLine(again, -100, -400, "A", kBlackPixel);
    // Redrawing "A" after the other letters have crowded the cache must give exactly the pixels of
    // the first drawing.
    EXPECT_TRUE(std::equal(first.data(), first.data() + 300 * 300, again.data()));
}

TEST(FontTest, ThreadsShareTheFaceCache) {
    const Font font(MakeFont("Courier New", -16));
    Surface reference(200, 20, kWhitePixel);
    font.DrawLine(reference, 0, 0, "The quick brown fox", kBlackPixel);
    std::vector<std::thread> threads;
    // Each thread writes only its own counter, so the counters need no atomics.
    std::vector<int> same(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each thread also builds fonts of changing faces and sizes, so the shared face
                // cache is used while other threads draw from it.
                const Font mine(MakeFont(i % 2 ? "Courier New" : "Arial", -16 - i % 7));
                Surface s(200, 20, kWhitePixel);
                font.DrawLine(s, 0, 0, "The quick brown fox", kBlackPixel);
                mine.DrawLine(s, 0, 40, "jumps", kBlackPixel);
                // Only the top line can differ from the reference, because "jumps" at y 40 falls
                // below the 20-row surface and is clipped away.
                same[t] += std::equal(s.data(), s.data() + 200 * 20, reference.data());
            }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(same[t], 50);
}

}  // namespace
}  // namespace skenvara
