/*
 * Exercises the JPEG codec by round trips. Images are encoded at several qualities in baseline and
 * progressive form, the raw bytes are checked for frame markers and JFIF density fields, and
 * ReadJpeg output is held to size and pixel-error bounds. The test_images helpers supply
 * gradients, paletted patterns and hand-built grey and CMYK files. Further tests cover 8-bit
 * output, size limits, header-only size reading, the writer's quality range, and replacement of
 * the output buffer's old contents.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/imaging/jpeg_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

// Checks every adjacent byte pair, with i + 1 < size guarding the second read; input under two
// bytes returns false.
bool HasMarker(const std::vector<uint8_t>& file, uint8_t marker) {
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == marker) return true;
    return false;
}

TEST(JpegCodec, RoundTripKeepsPixelsCloseAtEveryQuality) {
    const PixelImage source = test::Gradient24(67, 45);  // not a multiple of the block size
    size_t previous_size = 0;
    // Quality 0 is only required to decode and to fit the size ordering.
    for (int quality : {0, 50, 100}) {
        for (bool progressive : {false, true}) {
            std::vector<uint8_t> file;
            ASSERT_TRUE(EncodeJpeg(source.View(), {.quality = quality, .progressive = progressive}, file));
            // 0xC2 starts a progressive frame and 0xC0 a baseline one, so each file must carry
            // exactly one of the two kinds.
            EXPECT_EQ(HasMarker(file, 0xC2), progressive) << "progressive frame marker";
            EXPECT_EQ(HasMarker(file, 0xC0), !progressive);
            PixelImage image;
            ImagingStatus status = ReadJpeg(file, image);
            ASSERT_TRUE(status) << status.message();
            ASSERT_EQ(image.width, 67);
            ASSERT_EQ(image.height, 45);
            if (quality == 100) {
                EXPECT_LE(test::MaxDifference(image, source), 6);
                EXPECT_LE(test::MeanDifference(image, source), 1.5);
            } else if (quality == 50) {
                EXPECT_LE(test::MeanDifference(image, source), 4.0);
            }
            // Only baseline files are compared, because previous_size runs across both loops.
            // Baseline sizes at quality 0, 50 and 100 must each be larger than the one before.
            if (!progressive) {
                EXPECT_GT(file.size(), previous_size) << "higher quality, larger file";
                previous_size = file.size();
            }
        }
    }
}

TEST(JpegCodec, WritesNoDensity) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeJpeg(test::Gradient24(8, 8).View(), {.quality = 100, .progressive = true}, file));
    // JFIF APP0: "JFIF\0", version, then units 0 and a 1:1 aspect.
    auto at = std::search(file.begin(), file.end(), std::begin("JFIF"), std::end("JFIF"));
    ASSERT_NE(at, file.end());
    // i points just past the identifier: bytes i and i+1 hold the version, i+2 the units, and
    // i+3..4 and i+5..6 the big-endian X and Y densities.
    const size_t i = size_t(at - file.begin()) + 5;
    EXPECT_EQ(file[i + 2], 0);
    EXPECT_EQ(file[i + 3] << 8 | file[i + 4], 1);
    EXPECT_EQ(file[i + 5] << 8 | file[i + 6], 1);
}

TEST(JpegCodec, EightBitViewIsWrittenThroughItsPalette) {
    PixelImage indexed = test::Pattern8(16, 16, 4);
    for (auto& p : indexed.pixels) p = 2;  // one flat colour, which JPEG keeps nearly exactly
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeJpeg(indexed.View(), {.quality = 100}, file));
    PixelImage image;
    ASSERT_TRUE(ReadJpeg(file, image));
    // Expand turns the indices into 24-bit colour through the palette, so the decoded pixels can
    // be compared within 2.
    EXPECT_LE(test::MaxDifference(image, test::Expand(indexed)), 2);
}

TEST(JpegCodec, GreyFileReadsAsEightOrTwentyFourBits) {
    PixelImage grey = test::Pattern8(20, 10, 256);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) grey.Row(y)[x] = uint8_t(10 * x + y);
    std::vector<uint8_t> file = test::MakeGreyJpeg(grey, 100);
    PixelImage eight, wide;
    ASSERT_TRUE(ReadJpeg(file, eight, {.bits = 8}));
    ASSERT_EQ(eight.bits, 8);
    ASSERT_EQ(eight.pixels.size(), grey.pixels.size());
    for (size_t i = 0; i < grey.pixels.size(); ++i) EXPECT_NEAR(eight.pixels[i], grey.pixels[i], 2) << i;
    // 8-bit output of a grey file carries a grey ramp palette, so entry 77 is 77, 77, 77.
    EXPECT_EQ(eight.palette[77], (PaletteEntry{77, 77, 77, 0}));
    ASSERT_TRUE(ReadJpeg(file, wide));
    for (size_t i = 0; i < grey.pixels.size(); ++i) {
        // Bytes 0 and 2 of each 24-bit pixel repeat the grey value.
        EXPECT_EQ(wide.pixels[3 * i], eight.pixels[i]);
        EXPECT_EQ(wide.pixels[3 * i + 2], eight.pixels[i]);
    }
}

TEST(JpegCodec, ColourFileAskedForEightBitsIsNotPaletted) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeJpeg(test::Gradient24(8, 8).View(), {}, file));
    PixelImage image;
    // A colour file cannot be delivered as 8 bits, because there is no palette to index.
    EXPECT_EQ(ReadJpeg(file, image, {.bits = 8}).code(), ImagingError::NotPaletted);
}

TEST(JpegCodec, AdobeCmykIsConverted) {
    // Adobe stores CMYK inverted: 255 is no ink. C=255-R etc. with K at 255 gives R,G,B = 200,100,50.
    std::vector<uint8_t> file = test::MakeCmykJpeg(16, 8, 200, 100, 50, 255);
    PixelImage image;
    ImagingStatus status = ReadJpeg(file, image);
    ASSERT_TRUE(status) << status.message();
    // Bytes come out blue first: pixel 0 holds blue 50 and byte 2 holds red 200.
    EXPECT_NEAR(image.pixels[0], 50, 2);
    EXPECT_NEAR(image.pixels[1], 100, 2);
    EXPECT_NEAR(image.pixels[2], 200, 2);
}

TEST(JpegCodec, SizeWithoutDecodingAndLimits) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeJpeg(test::Gradient24(300, 20).View(), {}, file));
    ImageSize size;
    ASSERT_TRUE(ReadJpegSize(file, size));
    EXPECT_EQ(size, (ImageSize{300, 20}));
    PixelImage image;
    // 299 is below the width of 300, and 5999 is below 300 * 20 = 6000; the limit of 6000 passes,
    // so each limit is inclusive.
    EXPECT_EQ(ReadJpeg(file, image, {.max_side = 299}).code(), ImagingError::TooLarge);
    EXPECT_EQ(ReadJpeg(file, image, {.max_pixels = 5999}).code(), ImagingError::TooLarge);
    EXPECT_TRUE(ReadJpeg(file, image, {.max_pixels = 6000}));
}

// The writer grows the file in steps of its own; a file of many steps must come out whole, in place of
// whatever the vector held.
TEST(JpegCodec, LargeFileIsWrittenWholeOverOldContents) {
    // A gradient with grain in its brightness, as photographs have: large at quality 100, yet kept close.
    PixelImage source = test::Gradient24(640, 480);
    uint32_t seed = 1;
    for (size_t i = 0; i < source.pixels.size(); i += 3) {
        // A linear congruential step; seed >> 27 adds 0 to 31 to all three channels, wrapping
        // within uint8_t.
        seed = seed * 1664525u + 1013904223u;
        for (size_t c = 0; c < 3; ++c) source.pixels[i + c] = uint8_t(source.pixels[i + c] + (seed >> 27));
    }
    // Prefilled with 100 bytes of 0xFF, so stale contents left at either end would break the
    // marker checks.
    std::vector<uint8_t> file(100, 0xFF);
    ASSERT_TRUE(EncodeJpeg(source.View(), {.quality = 100, .progressive = true}, file));
    // The threshold is 2 * 64 * 1024 = 131072 bytes.
    ASSERT_GT(file.size(), size_t(2) * 64 * 1024) << "the picture no longer spans several steps";
    // The file must start with the start-of-image marker FF D8 and end with the end-of-image
    // marker FF D9.
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file.back(), 0xD9) << "the file ends with its end marker, not with spare room";
    PixelImage image;
    ASSERT_TRUE(ReadJpeg(file, image));
    EXPECT_LE(test::MeanDifference(image, source), 3.0);
}

TEST(JpegCodec, WriterRefusesQualityOutOfRange) {
    std::vector<uint8_t> file;
    // Quality 0 and 100 are accepted above, so the valid range is 0 to 100 inclusive, and 101 and
    // -1 fall just outside it.
    EXPECT_EQ(EncodeJpeg(test::Gradient24(4, 4).View(), {.quality = 101}, file).code(),
              ImagingError::InvalidArgument);
    EXPECT_EQ(EncodeJpeg(test::Gradient24(4, 4).View(), {.quality = -1}, file).code(),
              ImagingError::InvalidArgument);
}

}  // namespace
}  // namespace skenvara
