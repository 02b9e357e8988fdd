/*
 * Builds TGA files of many layouts from small test images, reads them back with ReadTga and
 * compares against the pixels the writer says a correct reader must give. Each parametrised case
 * picks an 8-bit or 24-bit source, adds a flat stretch so the RLE layouts get repeat packets, then
 * checks the 24-bit read, the 8-bit read and the size read of the same file. A separate test
 * checks that a colour-map index past the stored entries decodes to black.
 */
#include <gtest/gtest.h>

#include "platform/imaging/tga_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

using test::TgaLayout;

// The name becomes the suffix of the generated test, through the name generator of the
// instantiation.
struct TgaCase {
    const char* name;
    TgaLayout layout;
    int width;
    int height;
};

// Only types 2 and 10 are read from a 24-bit source; the colour-mapped types 1 and 9 and the grey
// types 3 and 11 all take an 8-bit image.
bool Indexed(const TgaLayout& l) {
    return l.image_type != 2 && l.image_type != 10;
}

class TgaReadTest : public testing::TestWithParam<TgaCase> {};

TEST_P(TgaReadTest, ReadsEveryPixel) {
    const TgaCase& c = GetParam();
    PixelImage source =
        Indexed(c.layout) ? test::Pattern8(c.width, c.height, 256) : test::Pattern24(c.width, c.height);
    // Colour-mapped files store only the map entries from map_first on, so the source uses 40
    // colours and every index and palette entry is moved up by map_first.
    if (c.layout.image_type == 1 || c.layout.image_type == 9) {
        // Only entries from map_first on are stored; keep the indices inside them.
        source = test::Pattern8(c.width, c.height, 40);
        for (auto& p : source.pixels) p = uint8_t(p + c.layout.map_first);
        // Runs from the top down because source and target ranges overlap: with map_first 10,
        // entry 10 moves to 20 before entry 0 overwrites it.
        for (int i = 39; i >= 0; --i) source.palette[i + c.layout.map_first] = source.palette[i];
        // Counts the unused leading entries too, so with map_first 10 the valid indices are 10 to
        // 49.
        source.palette_size = 40 + c.layout.map_first;
    }
    // Flat areas give the RLE coder repeat packets.
    for (int x = 0; x < c.width / 2; ++x) {
        // One byte per pixel for 8-bit sources, three for 24-bit ones.
        const int bytes = source.bits / 8;
        // Copies the first pixel of row 0 over the first half of the last row: width 9 gives four
        // equal pixels there.
        std::copy_n(source.Row(0), bytes, source.Row(c.height - 1) + x * bytes);
    }
    PixelImage expected;
    std::vector<uint8_t> file = test::MakeTga(source, c.layout, &expected);

    PixelImage image;
    ImagingStatus status = ReadTga(file, image);
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(test::MaxDifference(image, expected), 0);

    // The second read asks for 8-bit output: true-colour files must refuse with NotPaletted, and
    // cases with 16-bit map entries get no 8-bit check at all.
    status = ReadTga(file, image, {.bits = 8});
    if (!Indexed(c.layout)) {
        EXPECT_EQ(status.code(), ImagingError::NotPaletted);
    } else if (c.layout.map_entry_bits >= 24) {
        ASSERT_TRUE(status) << status.message();
        // The indices must come back exactly as written, map_first offset included.
        EXPECT_EQ(image.pixels, source.pixels);
        EXPECT_EQ(test::MaxDifference(test::Expand(image), expected), 0);
    }
    ImageSize size;
    // The size must match the case for every orientation, top-right included.
    ASSERT_TRUE(ReadTgaSize(file, size));
    EXPECT_EQ(size, (ImageSize{c.width, c.height}));
}

// The lambda turns each name into the test suffix, so a failure reads as
// Layouts/TgaReadTest.ReadsEveryPixel/rle24.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TgaReadTest,
    testing::Values(TgaCase{"true24", {.image_type = 2, .depth = 24}, 7, 5},
                    TgaCase{"true32", {.image_type = 2, .depth = 32}, 6, 4},
                    TgaCase{"true16", {.image_type = 2, .depth = 16}, 5, 3},
                    TgaCase{"true15", {.image_type = 2, .depth = 15}, 5, 3},
                    TgaCase{"true24_top_down", {.image_type = 2, .depth = 24, .top_down = true}, 7, 5},
                    TgaCase{
                        "true24_right_to_left", {.image_type = 2, .depth = 24, .right_to_left = true}, 7, 5},
                    TgaCase{"true24_top_right",
                            {.image_type = 2, .depth = 24, .top_down = true, .right_to_left = true},
                            4,
                            6},
                    TgaCase{"rle24", {.image_type = 10, .depth = 24}, 9, 6},
                    TgaCase{"rle32_top_down", {.image_type = 10, .depth = 32, .top_down = true}, 9, 6},
                    TgaCase{"rle16", {.image_type = 10, .depth = 16}, 9, 6},
                    TgaCase{"mapped24", {.image_type = 1, .depth = 8}, 8, 5},
                    TgaCase{"mapped32_first_entry_10",
                            {.image_type = 1, .depth = 8, .map_first = 10, .map_entry_bits = 32},
                            8,
                            5},
                    TgaCase{"mapped16", {.image_type = 1, .depth = 8, .map_entry_bits = 16}, 8, 5},
                    TgaCase{"rle_mapped_with_id", {.image_type = 9, .depth = 8, .id_length = 11}, 10, 7},
                    TgaCase{"grey", {.image_type = 3, .depth = 8}, 6, 6},
                    TgaCase{"rle_grey_top_down", {.image_type = 11, .depth = 8, .top_down = true}, 6, 6}),
    [](const testing::TestParamInfo<TgaCase>& p) { return std::string(p.param.name); });

// Index 200 lies past the four palette entries and must read as black rather than fail the file.
// Byte 0 of the output is compared with the blue of entry 1, so the 24-bit output stores blue
// first; bytes 3 and 5 belong to the second pixel.
TEST(TgaCodec, IndexOutsideTheMapIsBlack) {
    PixelImage source = test::Pattern8(2, 1, 4);
    source.pixels = {1, 200};
    std::vector<uint8_t> file = test::MakeTga(source, {.image_type = 1, .depth = 8});
    PixelImage image;
    ASSERT_TRUE(ReadTga(file, image));
    EXPECT_EQ(image.pixels[0], source.palette[1].blue);
    EXPECT_EQ(image.pixels[3], 0);
    EXPECT_EQ(image.pixels[5], 0);
}

}  // namespace
}  // namespace skenvara
