// 32-bit blue-green-red-unused views: the JPEG writer encodes them as the same pixels at 24 bits, and
// every other consumer of views refuses them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/image_resize.h"
#include "platform/imaging/jpeg_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

// The pixels of a 24-bit image as 32-bit blue-green-red-unused rows of `stride` bytes. The unused bytes
// and the padding vary, so that a writer that read them as a colour would give another file.
std::vector<uint8_t> ToBgrx(const PixelImage& image, size_t stride) {
    std::vector<uint8_t> out(stride * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        uint8_t* d = out.data() + size_t(y) * stride;
        for (size_t i = 0; i < stride; ++i) d[i] = uint8_t(i * 13 + size_t(y) * 7 + 1);
        const uint8_t* s = image.Row(y);
        for (int x = 0; x < image.width; ++x, s += 3)
            d[4 * x] = s[0], d[4 * x + 1] = s[1], d[4 * x + 2] = s[2];
    }
    return out;
}

TEST(BgrxView, JpegWriterGivesTheFileOfTheSamePixelsAtTwentyFourBits) {
    const struct {
        int width, height;
        size_t padding;  // bytes past the pixels in each 32-bit row
        int quality;
        bool progressive;
    } cases[] = {
        {1, 1, 0, 100, true},     // a lone pixel, far less than a block
        {67, 45, 0, 100, true},   // not a multiple of the block size
        {67, 45, 12, 90, false},  // padded rows, baseline
        {64, 32, 0, 50, false},   // whole blocks
        {250, 3, 20, 100, true},  // wide and flat, padded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " padding " +
                     std::to_string(c.padding) + " quality " + std::to_string(c.quality) +
                     (c.progressive ? " progressive" : " baseline"));
        const PixelImage source = test::Pattern24(c.width, c.height);
        const size_t stride = size_t(c.width) * 4 + c.padding;
        const std::vector<uint8_t> bgrx = ToBgrx(source, stride);
        const JpegWriteOptions options{c.quality, c.progressive};
        std::vector<uint8_t> from24, from32;
        ASSERT_TRUE(EncodeJpeg(source.View(), options, from24));
        const ImagingStatus status =
            EncodeJpeg(PixelView{bgrx.data(), c.width, c.height, 32, stride}, options, from32);
        ASSERT_TRUE(status) << status.message();
        EXPECT_EQ(from32, from24);
    }
}

TEST(BgrxView, EveryOtherConsumerRefusesIt) {
    const PixelImage source = test::Pattern24(6, 4);
    const std::vector<uint8_t> bgrx = ToBgrx(source, 24);
    const PixelView view{bgrx.data(), 6, 4, 32, 24};
    std::vector<uint8_t> target(6 * 4 * 4, 0xA5);
    const struct {
        const char* consumer;
        std::function<ImagingStatus()> use;
    } consumers[] = {
        {"BMP writer",
         [&] {
             std::vector<uint8_t> file;
             return EncodeBmp(view, file);
         }},
        {"resize into a buffer", [&] { return ResizeBilinear(view, target.data(), 3, 2, 12); }},
        {"resize at the same size", [&] { return ResizeBilinear(view, target.data(), 6, 4, 24); }},
        {"resize into an image",
         [&] {
             PixelImage out;
             return ResizeBilinear(view, 3, 2, out);
         }},
        // Rows of three bytes a pixel are too short for 32 bits.
        {"JPEG writer, short rows",
         [&] {
             std::vector<uint8_t> file;
             return EncodeJpeg(PixelView{bgrx.data(), 6, 4, 32, 18}, {}, file);
         }},
    };
    for (const auto& c : consumers) {
        EXPECT_EQ(c.use().code(), ImagingError::InvalidArgument) << c.consumer;
        EXPECT_EQ(target, std::vector<uint8_t>(target.size(), 0xA5)) << c.consumer << " wrote pixels";
    }
}

}  // namespace
}  // namespace skenvara
