/*
 * Tests ReadFlashFrameSize, which reads a Flash movie's frame width and height from stored,
 * zlib-deflated or LZMA-packed bytes and gives no size for truncated, foreign, damaged or
 * over-demanding input. Movies come from the test writer MakeSwf with a chosen size and packing.
 * One parameterised test runs the same checks for each packing, and the last test shows CMedia
 * reading the size from its data.
 */
#include "engine/pages/flash_header.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/commands/media.h"
#include "tests/support/swf_writer.h"

namespace skenvara {
namespace {

using test::MakeSwf;
using test::SwfPacking;
using test::SwfSpec;

// One row per packing; the name labels the instantiated test and the failure output.
struct HeaderCase {
    const char* name;
    SwfPacking packing;
    int width, height;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class FlashHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(FlashHeaderTest, EveryPackingGivesTheDeclaredSize) {
    const HeaderCase& c = GetParam();
    const ByteBuffer movie = MakeSwf(SwfSpec{.width = c.width, .height = c.height, .packing = c.packing});
    const auto size = ReadFlashFrameSize(movie);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);

    // Every cut before the rectangle is whole fails cleanly; none reads past the end (the sanitizer
    // build watches that).
    const size_t whole = c.packing == SwfPacking::Stored ? 8 + 9 : c.packing == SwfPacking::Zlib ? 8 : 17;
    // Every prefix length from 0 up to whole - 1 is tried, including the empty span.
    for (size_t n = 0; n < whole; ++n)
        EXPECT_FALSE(ReadFlashFrameSize(std::span(movie.data(), n))) << c.name << " cut at " << n;
}

INSTANTIATE_TEST_SUITE_P(Packings, FlashHeaderTest,
                         ::testing::Values(HeaderCase{"stored", SwfPacking::Stored, 550, 400},
                                           HeaderCase{"deflated", SwfPacking::Zlib, 640, 480},
                                           HeaderCase{"lzma", SwfPacking::Lzma, 123, 77}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(FlashHeader, CompressedStreamsCutShortGiveNoSize) {
    // The compressed body holds the rectangle in its first bytes; a stream that ends before they come out
    // is no size, not zeros.
    for (SwfPacking packing : {SwfPacking::Zlib, SwfPacking::Lzma}) {
        const ByteBuffer movie = MakeSwf(SwfSpec{.packing = packing});
        // Keeps just one byte past the header, too little of the compressed body to yield the
        // rectangle.
        const size_t header = packing == SwfPacking::Zlib ? 8 : 17;
        EXPECT_FALSE(ReadFlashFrameSize(std::span(movie.data(), header + 1)));
    }
}

TEST(FlashHeader, ForeignAndDamagedDataGiveNoSize) {
    // A GIF signature is not a Flash one, whatever follows.
    const ByteBuffer gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ReadFlashFrameSize(gif));
    ByteBuffer wrong_letter = MakeSwf({});
    wrong_letter[0] = 'X';
    EXPECT_FALSE(ReadFlashFrameSize(wrong_letter));
    // A deflated movie whose body is garbage.
    ByteBuffer garbage = MakeSwf(SwfSpec{.packing = SwfPacking::Zlib});
    // Leaves the 8-byte header intact and fills the whole deflated body with one byte value.
    for (size_t i = 8; i < garbage.size(); ++i) garbage[i] = 0xA5;
    EXPECT_FALSE(ReadFlashFrameSize(garbage));
    ByteBuffer lzma_garbage = MakeSwf(SwfSpec{.packing = SwfPacking::Lzma});
    // Keeps the first 12 bytes and overwrites the rest of the LZMA data with 0xFF.
    for (size_t i = 12; i < lzma_garbage.size(); ++i) lzma_garbage[i] = 0xFF;
    EXPECT_FALSE(ReadFlashFrameSize(lzma_garbage));
}

TEST(FlashHeader, LzmaDictionaryBeyondTheReadersBoundGivesNoSize) {
    // The stream itself needs little; the header's claim alone is refused.
    EXPECT_TRUE(
        ReadFlashFrameSize(MakeSwf(SwfSpec{.packing = SwfPacking::Lzma, .lzma_dictionary = 32u << 20})));
    EXPECT_FALSE(
        ReadFlashFrameSize(MakeSwf(SwfSpec{.packing = SwfPacking::Lzma, .lzma_dictionary = 1u << 30})));
}

TEST(FlashHeader, MediaTakesTheSizeOfACompressedMovie) {
    CMedia media;
    // GetFlashFrameSize reads from the movie held in data and reports the size through its out
    // parameters.
    media.data = MakeSwf(SwfSpec{.width = 300, .height = 200, .packing = SwfPacking::Zlib});
    int w = 0, h = 0;
    ASSERT_TRUE(media.GetFlashFrameSize(w, h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
}

}  // namespace
}  // namespace skenvara
