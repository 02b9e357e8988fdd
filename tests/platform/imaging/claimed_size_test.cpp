// Headers that claim more pixels than their file can hold are refused before a buffer of that size is made
// (a PNG of a hundred bytes claiming 16384 x 16384 once cost 805 MB on every attempt); files that really are
// that compressible still read. JPEG is left out: its entropy coding (end-of-band runs) and libjpeg's filling
// of missing data put no bound on the pixels of a short file. What bounds a JPEG is the limit of decoded
// pixels: it is decoded at a scale within it, or refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/imaging/tga_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

using Bytes = std::vector<uint8_t>;
using Reader = ImagingStatus (*)(std::span<const uint8_t>, PixelImage&, const ReadOptions&);

void PutBig32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

void PutChunk(Bytes& b, const char* type, const Bytes& body) {
    PutBig32(b, uint32_t(body.size()));
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), body.begin(), body.end());
    PutBig32(b, uint32_t(crc32(0, b.data() + start, uInt(b.size() - start))));
}

// A PNG whose IHDR says width x height and whose one IDAT holds `raw` deflated at the highest level.
Bytes MakeFlatPng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour_type, const Bytes& raw) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBig32(ihdr, width);
    PutBig32(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, colour_type, 0, 0, 0});
    PutChunk(b, "IHDR", ihdr);
    Bytes packed(compressBound(uLong(raw.size())));
    uLongf packed_size = uLongf(packed.size());
    EXPECT_EQ(compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION),
              Z_OK);
    packed.resize(packed_size);
    PutChunk(b, "IDAT", packed);
    PutChunk(b, "IEND", {});
    return b;
}

void PutLe16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

struct Claim {
    const char* name;
    Reader read;
    Bytes file;
};

std::vector<Claim> Claims() {
    const PixelImage small = test::Pattern24(4, 4);
    const PixelImage small8 = test::Pattern8(4, 4, 16);

    Bytes bmp = test::MakeBmp(small, {});
    PutLe16(bmp, 18, 16384), PutLe16(bmp, 22, 16384);  // width, height
    Bytes tga = test::MakeTga(small, {});
    PutLe16(tga, 12, 16384), PutLe16(tga, 14, 16384);
    Bytes tga_rle = test::MakeTga(small, {.image_type = 10});
    PutLe16(tga_rle, 12, 16384), PutLe16(tga_rle, 14, 16384);
    Bytes pcx = test::MakePcx(small8, 8, 1);
    PutLe16(pcx, 8, 16383), PutLe16(pcx, 10, 16383), PutLe16(pcx, 66, 16384);  // xmax, ymax, line bytes

    return {
        // One row of zeros deflated: about a hundred bytes in all.
        {"png_rgb", ReadPng, MakeFlatPng(16384, 16384, 8, 2, Bytes(16384 * 3 + 1))},
        {"png_grey_1_bit", ReadPng, MakeFlatPng(16384, 16384, 1, 0, Bytes(2049))},
        {"png_rgba_16_bit", ReadPng, MakeFlatPng(8192, 8192, 16, 6, Bytes(100))},
        {"bmp", ReadBmp, bmp},
        {"tga", ReadTga, tga},
        {"tga_rle", ReadTga, tga_rle},
        {"pcx_rle", ReadPcx, pcx},
    };
}

TEST(ClaimedSize, MorePixelsThanTheDataCanHoldAreRefusedBeforeAllocating) {
    for (const Claim& c : Claims()) {
        ResetLargestPixelAllocation();
        PixelImage image;
        const ImagingStatus status = c.read(c.file, image, {});
        EXPECT_FALSE(status) << c.name << " (" << c.file.size() << " bytes) was read";
        EXPECT_EQ(status.code(), ImagingError::Truncated) << c.name << ": " << status.message();
        EXPECT_LT(LargestPixelAllocation(), 1u << 20) << c.name;
        EXPECT_TRUE(image.empty()) << c.name;
    }
}

TEST(ClaimedSize, TrulyCompressiblePngStillReads) {
    // 4096 x 4096 of one grey level, one bit a pixel: 2 MiB of pixels in a file of a few KiB, close to
    // what deflate can do at best.
    const uint32_t side = 4096;
    const size_t row = 1 + side / 8;
    const Bytes png = MakeFlatPng(side, side, 1, 0, Bytes(row * side));
    ASSERT_LT(png.size(), 4u << 10);
    PixelImage image;
    const ImagingStatus status = ReadPng(png, image, {});
    ASSERT_TRUE(status) << status.message();
    EXPECT_EQ(image.width, int(side));
    EXPECT_EQ(image.height, int(side));
}

TEST(ClaimedSize, JpegIsDecodedAtTheSmallestScaleThatCoversTheOutput) {
    Bytes file;
    ASSERT_TRUE(EncodeJpeg(test::Gradient24(1600, 1200).View(), {}, file));
    struct Row {
        int cover_width, cover_height, width, height;
    };
    for (const Row r : {
             Row{0, 0, 1600, 1200},                                 // own size
             Row{200, 150, 200, 150},                               // exactly 1/8
             Row{201, 150, 400, 300},                               // one pixel more needs 2/8
             Row{1, 1, 200, 150},                                   // the smallest scale
             Row{1599, 10, 1600, 1200},                             // nothing below covers it
             Row{1920, 1080, 1600, 1200}, Row{900, 0, 1600, 1200},  // a side at its own length
         }) {
        PixelImage image;
        ReadOptions options;
        options.cover_width = r.cover_width;
        options.cover_height = r.cover_height;
        ASSERT_TRUE(ReadJpeg(file, image, options));
        EXPECT_EQ(image.width, r.width) << r.cover_width << "x" << r.cover_height;
        EXPECT_EQ(image.height, r.height) << r.cover_width << "x" << r.cover_height;
    }
}

}  // namespace
}  // namespace skenvara

namespace skenvara {
namespace {

// A 16 x 16 JPEG claiming 8192 x 8192 (the sizes pass every limit of the file's own size) under a limit of
// 2048 x 2048 decoded pixels: decoded at the scale that covers the output when that fits, at a smaller one
// when it does not, and refused, before its pixels are allocated, when it is to be shown at its own size.
TEST(ClaimedSize, JpegIsDecodedWithinTheLimitOfDecodedPixels) {
    const Bytes jpeg = test::MakeJpegClaiming(test::Gradient24(16, 16), 8192, 8192);
    struct Row {
        int cover_width, cover_height, width, height;
    };
    for (const Row r : {
             Row{0, 0, 0, 0},              // its own size is beyond the limit
             Row{1000, 700, 1024, 1024},   // 1/8 covers it
             Row{2000, 1500, 2048, 2048},  // 2/8 covers it, at the limit exactly
             Row{3000, 3000, 2048, 2048},  // 3/8 would pass the limit: 2/8, enlarged by the caller
         }) {
        SCOPED_TRACE(testing::Message() << r.cover_width << "x" << r.cover_height);
        ResetLargestPixelAllocation();
        PixelImage image;
        ReadOptions options;
        options.max_decoded_pixels = 2048 * 2048;
        options.cover_width = r.cover_width;
        options.cover_height = r.cover_height;
        const ImagingStatus status = ReadJpeg(jpeg, image, options);
        if (r.width == 0) {
            EXPECT_EQ(status.code(), ImagingError::TooLarge) << status.message();
            EXPECT_TRUE(image.empty());
            EXPECT_EQ(LargestPixelAllocation(), 0u);
            continue;
        }
        ASSERT_TRUE(status) << status.message();
        EXPECT_EQ(image.width, r.width);
        EXPECT_EQ(image.height, r.height);
    }
}

// A progressive JPEG keeps every coefficient of its own size in memory, whatever the scale: one claiming
// 16384 x 16384 would take 768 MiB of them. libjpeg's memory is held to four bytes a decodable pixel, so
// it is refused before that buffer is made.
TEST(ClaimedSize, ProgressiveJpegBeyondTheMemoryLimitIsRefused) {
    const Bytes jpeg = test::MakeJpegClaiming(test::Gradient24(16, 16), 16384, 16384, true);
    PixelImage image;
    ReadOptions options;
    options.max_decoded_pixels = 64 << 20;
    options.cover_width = 1920;
    options.cover_height = 1080;
    const ImagingStatus status = ReadJpeg(jpeg, image, options);
    EXPECT_EQ(status.code(), ImagingError::TooLarge) << status.message();
    EXPECT_TRUE(image.empty());
}

TEST(ClaimedSize, EveryReaderHoldsItsOwnSizeToTheLimitOfDecodedPixels) {
    const PixelImage colour = test::Pattern24(64, 48);
    const PixelImage indexed = test::Pattern8(64, 48, 16);
    PixelImage unused;
    const std::vector<std::pair<Reader, Bytes>> files = {
        {ReadBmp, test::MakeBmp(colour, {})},
        {ReadTga, test::MakeTga(colour, {})},
        {ReadPcx, test::MakePcx(indexed, 8, 1)},
        {ReadPng, test::MakePng({2, 8}, 64, 48, &unused)},
    };
    for (const auto& [read, bytes] : files) {
        PixelImage image;
        EXPECT_EQ(read(bytes, image, {.max_decoded_pixels = 64 * 48 - 1}).code(), ImagingError::TooLarge);
        EXPECT_TRUE(read(bytes, image, {.max_decoded_pixels = 64 * 48}));
    }
}

}  // namespace
}  // namespace skenvara
