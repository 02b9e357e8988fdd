// The bitmap maker on real images (encoded by the imaging layer) and real fonts (those that
// scripts/install-deps installs: the font checks name the family they expect first).
#include "engine/painting/bitmap_maker.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/commands/image_text.h"
#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/text/font.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

// The pixel a non-opaque render leaves wherever no ink falls; the colour checks below expect it
// beside the text colour and nothing else.
constexpr Pixel kKey = PixelFromColorRef(kTextKeyColour);

// A width x height picture: red grows to the right, green downwards, blue 0x40.
PixelImage Gradient(int width, int height) {
    // Three bytes per pixel in blue, green, red order. So (0, 0) reads as MakePixel(0, 0, 0x40),
    // and the opposite corner has full red and green.
    PixelImage image;
    EXPECT_TRUE(AllocatePixels(image, width, height, 24));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row(y) gives the start of each row, so any padding the image keeps at a row's end is
            // skipped.
            uint8_t* p = image.Row(y) + x * 3;
            p[0] = 0x40;
            // The max(1, ...) keeps a one-row image from dividing by zero. Otherwise the last row
            // reaches exactly 255: with height 6, y = 5 gives 5 * 255 / 5 = 255.
            p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
        }
    return image;
}

// An encoded BMP file of the gradient, so a decode can be checked against known corner colours.
std::vector<uint8_t> BmpBytes(int width, int height) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(EncodeBmp(Gradient(width, height).View(), out));
    return out;
}

// The distinct pixels of a surface, used to prove that a drawing holds only the expected colours.
std::set<Pixel> Colours(const Surface& s) {
    std::set<Pixel> out;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) out.insert(s.at(x, y));
    return out;
}

// Columns [first, last) that hold a pixel other than `background`.
std::pair<int, int> InkColumns(const Surface& s, Pixel background) {
    // With no ink at all the result is {width, 0}, an empty range with first past last.
    int first = s.width(), last = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != background) first = std::min(first, x), last = std::max(last, x + 1);
    return {first, last};
}

TextStyle Style(const char* face, int height, bool opaque, int justification = 0) {
    TextStyle style;
    style.font = LogFont{};
    style.font.height = height;
    style.font.SetFaceName(face);
    style.text_colour = 0x563412;        // RGB(0x12, 0x34, 0x56)
    style.background_colour = 0x00FF00;  // green
    style.opaque = opaque;
    style.justification = justification;
    return style;
}

// Members are built in declaration order and destroyed in reverse, so the maker goes before the
// notifier and environment it may report to.
class BitmapMakerTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    CBitmapMaker maker;
};

TEST_F(BitmapMakerTest, DecodesImagesAndReportsTheirSize) {
    const std::vector<uint8_t> bmp = BmpBytes(7, 5);
    ASSERT_TRUE(maker.LoadFromMemory(bmp));
    EXPECT_EQ(maker.GetSize(), (Size{7, 5}));
    // 7 * 5 * 3 = 105 bytes: the decoded buffer holds three bytes per pixel with no padding at row
    // ends.
    EXPECT_EQ(maker.decoded().pixels.size(), 7u * 5 * 3);

    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(Gradient(33, 21).View(), JpegWriteOptions{}, jpeg));
    Size size;
    // GetImageSize is static and only fills the size, so the image loaded above stays in the
    // maker.
    EXPECT_TRUE(CBitmapMaker::GetImageSize(jpeg, &size));
    EXPECT_EQ(size, (Size{33, 21}));
    EXPECT_EQ(maker.GetSize(), (Size{7, 5}));  // untouched by GetImageSize
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(BitmapMakerTest, UnknownTypeShowsTheMessageAndLeavesTheMakerEmpty) {
    // A decode and a resample are made first so the test can see that a failed load empties both.
    ASSERT_TRUE(maker.LoadFromMemory(BmpBytes(4, 4)));
    ASSERT_TRUE(maker.Resample(2, 2));
    const std::string text = "plain words, not an image of any kind";
    // Bytes that match no image format: this is the case that raises the message. A corrupt file
    // of a known format fails without one, as the next test shows.
    EXPECT_FALSE(maker.LoadFromMemory({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
    EXPECT_EQ(maker.GetSize(), (Size{0, 0}));
    EXPECT_EQ(maker.GetResampledSize(), (Size{0, 0}));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], kUnsupportedImageMessage);
    EXPECT_EQ(LastImagingError(), ImagingError::UnknownFormat);
}

TEST_F(BitmapMakerTest, CorruptKnownTypeFailsQuietly) {
    std::vector<uint8_t> bmp = BmpBytes(16, 16);
    bmp.resize(40);  // the header promises pixels that are not there
    // The size starts non-zero so the test sees that a failure writes 0 x 0 rather than leaving
    // the old value.
    Size size{9, 9};
    EXPECT_FALSE(CBitmapMaker::GetImageSize(bmp, &size));
    EXPECT_EQ(size, (Size{0, 0}));
    EXPECT_FALSE(maker.CreateBitmapFromMemory(bmp, &size, 0, 0));
    EXPECT_EQ(maker.GetSize(), (Size{0, 0}));
    EXPECT_TRUE(notifier.messages.empty());
    // A file that cannot be opened fails as well.
    EXPECT_FALSE(maker.LoadFromFile("/nonexistent/picture.png"));
}

TEST_F(BitmapMakerTest, CreateBitmapFromMemoryAtNaturalOrGivenSize) {
    const std::vector<uint8_t> bmp = BmpBytes(10, 6);
    Size size;
    // Zero for both sides draws at the decoded size.
    std::optional<Surface> natural = maker.CreateBitmapFromMemory(bmp, &size, 0, 0);
    ASSERT_TRUE(natural);
    EXPECT_EQ(size, (Size{10, 6}));
    EXPECT_EQ(natural->width(), 10);
    EXPECT_EQ(natural->height(), 6);
    EXPECT_EQ(natural->at(0, 0), MakePixel(0, 0, 0x40));
    EXPECT_EQ(natural->at(9, 5), MakePixel(255, 255, 0x40));
    EXPECT_EQ(maker.GetSize(), (Size{0, 0}));  // buffers freed afterwards

    struct Case {
        int width, height, want_width, want_height;
    };
    // A zero side is replaced by the decoded side on its own, without keeping the aspect ratio.
    // With a 10 x 6 image, 25 x 0 gives 25 x 6 and 0 x 9 gives 10 x 9.
    for (const Case c : {Case{20, 12, 20, 12}, Case{3, 2, 3, 2}, Case{25, 0, 25, 6}, Case{0, 9, 10, 9}}) {
        std::optional<Surface> scaled = maker.CreateBitmapFromMemory(bmp, &size, c.width, c.height);
        ASSERT_TRUE(scaled) << c.width << "x" << c.height;
        EXPECT_EQ(scaled->width(), c.want_width);
        EXPECT_EQ(scaled->height(), c.want_height);
        EXPECT_EQ(size, (Size{10, 6}));  // the decoded size, not the drawn one
    }
}

TEST_F(BitmapMakerTest, ResampleRefusesBadAndHugeSizes) {
    // Resampling needs a decoded image and fails on an empty maker.
    EXPECT_FALSE(maker.Resample(4, 4));  // nothing decoded
    ASSERT_TRUE(maker.LoadFromMemory(BmpBytes(8, 8)));
    ASSERT_TRUE(maker.Resample(4, 3));
    EXPECT_EQ(maker.GetResampledSize(), (Size{4, 3}));
    EXPECT_EQ(maker.resampled().pixels.size(), 4u * 3 * 3);
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    // Sizes such as 100000 x 100000 overflow an int area.
    for (Size bad : {Size{0, 5}, Size{-1, 5}, Size{5, -2147483647 - 1}, Size{100000, 100000},
                     Size{2147483647, 2147483647}, Size{16384, 16385}}) {
        EXPECT_FALSE(maker.Resample(bad.cx, bad.cy)) << bad.cx << "x" << bad.cy;
        // Each refused size drops any earlier resample.
        EXPECT_EQ(maker.GetResampledSize(), (Size{0, 0}));
        EXPECT_EQ(maker.GetSize(), (Size{8, 8}));  // the decoded pixels stay
    }
    Size size;
    // A size this large is refused, and the decoded buffers are freed even on failure.
    EXPECT_FALSE(maker.CreateBitmapFromMemory(BmpBytes(8, 8), &size, 40000, 40000));
    EXPECT_EQ(maker.GetSize(), (Size{0, 0}));
    maker.Free(false);
}

TEST_F(BitmapMakerTest, RendersAFixedStringToItsExtentInTwoColours) {
    const TextStyle style = Style("DejaVu Sans", -20, /*opaque=*/false);
    // The size expected below holds only for this family, so the test stops if the font resolves
    // to another.
    ASSERT_EQ(Font(style.font).resolved().family, "DejaVu Sans");
    ASSERT_TRUE(maker.RenderText(style, "Hello"));
    // "Hello" is 51 pixels wide at 20 pixels to the em, widened by 2 % and cut: 52; one line of 24.
    EXPECT_EQ(maker.GetSize(), (Size{52, 24}));
    // Null and zero sizes give the bitmap at the rendered extent.
    std::optional<Surface> bitmap = maker.CreateBitmap(nullptr, 0, 0);
    ASSERT_TRUE(bitmap);
    // Exactly two colours, so no in-between shades appear at the glyph edges.
    EXPECT_EQ(Colours(*bitmap), (std::set<Pixel>{kKey, MakePixel(0x12, 0x34, 0x56)}));

    // Opaque: the background colour in place of the key.
    ASSERT_TRUE(maker.RenderText(Style("Arial", -16, /*opaque=*/true), "Two\r\nlines"));
    const Font arial(Style("Arial", -16, true).font);
    ASSERT_EQ(arial.resolved().family, "Liberation Sans");
    // "\r\n" is one break, giving two lines. The width comes from the wider line, "lines", widened
    // by 2 % with integer division, and the height is two line heights.
    EXPECT_EQ(maker.GetSize(), (Size{arial.TextWidth("lines") * 102 / 100, 2 * arial.Height()}));
    bitmap = maker.CreateBitmap(nullptr, 0, 0);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(Colours(*bitmap), (std::set<Pixel>{MakePixel(0, 0xFF, 0), MakePixel(0x12, 0x34, 0x56)}));
}

TEST_F(BitmapMakerTest, EmptyTextFailsAndLeavesTheMakerEmpty) {
    // Text that is empty or only line breaks counts as no text. Each pass reloads an image so the
    // failure is seen to clear it.
    for (std::string_view text : {std::string_view(""), std::string_view("\r\n"), std::string_view("\n\n")}) {
        ASSERT_TRUE(maker.LoadFromMemory(BmpBytes(3, 3)));
        EXPECT_FALSE(maker.RenderText(Style("Arial", -12, true), text));
        EXPECT_EQ(maker.GetSize(), (Size{0, 0}));
        EXPECT_FALSE(maker.CreateBitmap(nullptr, 0, 0));
    }
}

TEST_F(BitmapMakerTest, TooLargeTextBitmapFails) {
    TextStyle style = Style("DejaVu Sans", -2048, true);
    // Forty 'W's at this height exceed the largest bitmap the maker allows, so rendering fails
    // before anything is drawn.
    EXPECT_FALSE(maker.RenderText(style, std::string(40, 'W')));  // far wider than a bitmap may be
    EXPECT_EQ(maker.GetSize(), (Size{0, 0}));
}

// Measuring gives what rendering gives, and fails where it fails, without making the bitmap.
TEST_F(BitmapMakerTest, MeasuringATextAgreesWithRenderingIt) {
    struct Row {
        TextStyle style;
        std::string text;
    };
    const std::vector<Row> rows = {
        {Style("Arial", -16, true), "Hello"},
        {Style("Arial", -20, false, 2), "Two\r\nlines of text"},
        {Style("DejaVu Sans", -64, true), "W"},
        {Style("Arial", -12, true), ""},
        {Style("Arial", -12, true), "\n\n"},
        {Style("DejaVu Sans", -2048, true), std::string(40, 'W')},  // too large for a bitmap
    };
    for (const Row& r : rows) {
        // Compared only when rendering succeeds; on a failure the two calls need only agree that
        // it failed.
        Size measured{-1, -1};
        const bool measures = CBitmapMaker::MeasureText(r.style, r.text, &measured);
        const bool renders = maker.RenderText(r.style, r.text);
        EXPECT_EQ(measures, renders) << r.text;
        if (renders) {
            EXPECT_EQ(measured, maker.GetSize()) << r.text;
        }
    }
}

TEST_F(BitmapMakerTest, JustificationPlacesEachLineInTheExtent) {
    const char* text = "Wide line here\nab";
    const Font font(Style("Arial", -20, true).font);
    ASSERT_EQ(font.resolved().family, "Liberation Sans");
    // Starting at -1, the first pass passes whenever its second line has any ink.
    int previous_start = -1;
    for (int justification : {0, 1, 2}) {
        ASSERT_TRUE(maker.RenderText(Style("Arial", -20, true, justification), text));
        std::optional<Surface> bitmap = maker.CreateBitmap(nullptr, 0, 0);
        ASSERT_TRUE(bitmap);
        // The second line alone: its ink starts further right with each justification.
        std::optional<Surface> second =
            DeviceContext(&*bitmap).Capture(Rect{0, font.Height(), bitmap->width(), 2 * font.Height()});
        // The style is opaque, so green is the background around the ink.
        const auto [first, last] = InkColumns(*second, MakePixel(0, 0xFF, 0));
        EXPECT_GT(first, previous_start) << justification;
        previous_start = first;
        if (justification == 2) {
            EXPECT_GE(last, bitmap->width() - 3);
        }
        if (justification == 1) {
            // Centred, the line starts at half the spare room. A 130-pixel bitmap with "ab" 20
            // wide gives room 110, so ink should start near 55, within 3.
            const int room = bitmap->width() - font.TextWidth("ab");
            EXPECT_NEAR(first, room / 2, 3);
        }
    }
}

TEST_F(BitmapMakerTest, TransparentDrawingKeepsTheBackgroundAroundTheText) {
    ASSERT_TRUE(maker.RenderText(Style("Arial", -20, /*opaque=*/false), "Key"));
    const Size text = maker.GetSize();
    // A blue screen, so key pixels that were not dropped would show as a third colour.
    Surface screen(100, 60, MakePixel(0, 0, 0xFF));
    DeviceContext dc(&screen);
    ASSERT_TRUE(maker.DrawTransparent(dc, 10, 10, kTextKeyColour));
    // Only blue and the text colour remain: every key pixel was left out of the drawing.
    EXPECT_EQ(Colours(screen), (std::set<Pixel>{MakePixel(0, 0, 0xFF), MakePixel(0x12, 0x34, 0x56)}));
    const auto [first, last] = InkColumns(screen, MakePixel(0, 0, 0xFF));
    EXPECT_GE(first, 10);
    EXPECT_LE(last, 10 + text.cx);

    // The screen copy with the text over it, cut to a rectangle around the text.
    env.screen = Size{100, 60};
    Surface blue(100, 60, MakePixel(0, 0, 0xFF));
    DeviceContext blue_dc(&blue);
    std::optional<Surface> cut =
        maker.CreateTransparentBitmap(blue_dc, 10, 10, Rect{5, 5, 15 + text.cx, 15 + text.cy});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width(), text.cx + 10);
    for (int y = 0; y < cut->height(); ++y)
        for (int x = 0; x < cut->width(); ++x) ASSERT_EQ(cut->at(x, y), screen.at(x + 5, y + 5));
    // A 40000-wide rectangle is refused.
    EXPECT_FALSE(maker.CreateTransparentBitmap(blue_dc, 0, 0, Rect{0, 0, 40000, 10}));

    // A rectangle across the screen's edges, on a surface larger than the screen: the cut matches the
    // screen-sized copy it stands for, the text ending at the screen's edge and black beyond it.
    Surface wide(130, 80);
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            wide.at(x, y) = MakePixel(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x40);
    DeviceContext wide_dc(&wide);
    // The rectangle starts 7 pixels left of the screen and ends past its right edge at 100.
    const Rect across{-7, 30, 95 + text.cx, 65 + text.cy};
    std::optional<Surface> cut_across = maker.CreateTransparentBitmap(wide_dc, 85, 45, across);
    ASSERT_TRUE(cut_across);
    std::optional<Surface> whole = wide_dc.Capture(Rect{0, 0, 100, 60});
    ASSERT_TRUE(whole);
    DeviceContext whole_dc(&*whole);
    ASSERT_TRUE(maker.DrawTransparent(whole_dc, 85, 45, kTextKeyColour));
    // The expected picture is built by hand: a screen-sized capture with the text drawn on, then
    // cut to the rectangle. Parts off that capture read black, which is why (0, 0), at x = -7, is
    // black.
    const std::optional<Surface> expected = whole_dc.Capture(across);
    ASSERT_TRUE(expected);
    ASSERT_EQ(cut_across->width(), expected->width());
    ASSERT_EQ(cut_across->height(), expected->height());
    for (int y = 0; y < expected->height(); ++y)
        for (int x = 0; x < expected->width(); ++x)
            ASSERT_EQ(cut_across->at(x, y), expected->at(x, y)) << x << "," << y;
    EXPECT_NE(Colours(*cut_across).count(MakePixel(0x12, 0x34, 0x56)), 0u);
    EXPECT_EQ(cut_across->at(0, 0), kBlackPixel);
}

TEST_F(BitmapMakerTest, ThumbnailsKeepSmallTextsAndShrinkLargeOnes) {
    CImageText item;
    item.kind = 1;
    item.text = "ab";
    item.font.SetFaceName("Arial");
    item.font.height = -12;
    // The text style takes its background from the item, so the rendered box shows as solid red.
    item.background_colour = 0x0000FF;  // red
    // 160 x 120 is the thumbnail area the red box is centred in.
    Surface target(160, 120, kBlackPixel);
    ASSERT_TRUE(maker.DrawThumbnail(item.text_style(), item.text, target));
    ASSERT_TRUE(maker.RenderText(item.text_style(), item.text));
    const Size small = maker.GetSize();
    // Red exactly over the rendered size, centred; the button face around it.
    const int x0 = (160 - small.cx) / 2, y0 = (120 - small.cy) / 2;
    EXPECT_EQ(target.at(x0, y0), MakePixel(0xFF, 0, 0));
    EXPECT_EQ(target.at(x0 + small.cx - 1, y0 + small.cy - 1), MakePixel(0xFF, 0, 0));
    // The pixels just left and just right of the box show the button face, so the box is drawn at
    // exactly its rendered width.
    EXPECT_EQ(target.at(x0 - 1, y0), PixelFromColorRef(kButtonFaceColour));
    EXPECT_EQ(target.at(x0 + small.cx, y0), PixelFromColorRef(kButtonFaceColour));

    item.text = "A much longer line of text that cannot fit";
    ASSERT_TRUE(maker.DrawThumbnail(item.text_style(), item.text, target));
    ASSERT_TRUE(maker.RenderText(item.text_style(), item.text));
    // FitSize shrinks the render to fit 160 x 120 with its ratio kept. This wide text fills the
    // width and is shorter than rendered.
    const Size fitted = CBitmapMaker::FitSize(maker.GetSize().cx, maker.GetSize().cy, Size{160, 120});
    EXPECT_EQ(fitted.cx, 160);
    EXPECT_LT(fitted.cy, maker.GetSize().cy);
    // The row just above the fitted band is still button face, so the shrunk text is centred
    // vertically.
    EXPECT_EQ(target.at(80, (120 - fitted.cy) / 2 - 1), PixelFromColorRef(kButtonFaceColour));
    // At mid-height the text reaches the left edge, since the fitted width is the whole 160.
    EXPECT_NE(target.at(0, 60), PixelFromColorRef(kButtonFaceColour));

    item.text.clear();
    // Empty text draws no thumbnail.
    EXPECT_FALSE(maker.DrawThumbnail(item.text_style(), item.text, target));
}

TEST_F(BitmapMakerTest, MakesImageThumbnails) {
    std::vector<uint8_t> pixels;
    Size size;
    // A 64 x 48 image has the target's 4:3 ratio, so the thumbnail fills all 160 x 120 pixels. The
    // size reports the decoded image, not the thumbnail.
    ASSERT_TRUE(maker.MakeThumbnail(BmpBytes(64, 48), 160, 120, &pixels, &size));
    EXPECT_EQ(size, (Size{64, 48}));
    ASSERT_EQ(pixels.size(), 160u * 120 * 3);
    EXPECT_EQ(pixels[0], 0x40);                        // blue of the top-left corner
    EXPECT_EQ(pixels[(160 * 120 - 1) * 3 + 2], 0xFF);  // red of the bottom-right corner
    EXPECT_EQ(maker.GetSize(), (Size{0, 0}));
    // Empty input fails and writes a 0 x 0 size.
    EXPECT_FALSE(maker.MakeThumbnail({}, 160, 120, &pixels, &size));
    EXPECT_EQ(size, (Size{0, 0}));
}

TEST_F(BitmapMakerTest, SurfacesRoundTripThroughPixels) {
    Surface s(3, 2, MakePixel(1, 2, 3));
    s.at(2, 1) = MakePixel(0xAA, 0xBB, 0xCC);
    ASSERT_TRUE(maker.LoadFromSurface(s));
    // 3 x 2 pixels at three bytes each: 18 bytes.
    EXPECT_EQ(maker.byte_count(), 3u * 2 * 3);
    std::optional<Surface> back = maker.CreateHBitmap(true);
    ASSERT_TRUE(back);
    // All six pixels of the 3 x 2 surface, the changed one included, come back unchanged.
    EXPECT_TRUE(std::equal(s.data(), s.data() + 6, back->data()));
    EXPECT_FALSE(maker.CreateHBitmap(false));  // nothing resampled
    // An empty surface fails to load and leaves the maker with no bytes.
    EXPECT_FALSE(maker.LoadFromSurface(Surface()));
    EXPECT_EQ(maker.byte_count(), 0u);
}

}  // namespace
}  // namespace skenvara
