// Long work of the imaging layer asks its caller's cancel check as it goes: every reader between rows (and
// a JPEG between its scans), the palette expansion and the resize. A check that says stop ends the work
// there with Cancelled and no pixels; one that never says stop changes nothing.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/image_resize.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/imaging/tga_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

using Bytes = std::vector<uint8_t>;
using Reader = ImagingStatus (*)(std::span<const uint8_t>, PixelImage&, const ReadOptions&);

constexpr int kWidth = 40, kHeight = 96;

struct File {
    const char* name;
    Reader read;
    Bytes bytes;
};

std::vector<File> Files() {
    const PixelImage colour = test::Pattern24(kWidth, kHeight);
    const PixelImage indexed = test::Pattern8(kWidth, kHeight, 16);
    PixelImage unused;
    return {
        {"bmp_24", ReadBmp, test::MakeBmp(colour, {})},
        {"bmp_8_expanded", ReadBmp, test::MakeBmp(indexed, {.bpp = 8})},
        {"bmp_rle8", ReadBmp, test::MakeBmp(indexed, {.bpp = 8, .compression = 1})},
        {"tga", ReadTga, test::MakeTga(colour, {})},
        {"tga_rle", ReadTga, test::MakeTga(colour, {.image_type = 10})},
        {"pcx", ReadPcx, test::MakePcx(indexed, 8, 1)},
        {"png", ReadPng, test::MakePng({PNG_COLOR_TYPE_RGB, 8}, kWidth, kHeight, &unused)},
        {"png_interlaced", ReadPng,
         test::MakePng({PNG_COLOR_TYPE_RGB, 8, /*interlaced=*/true}, kWidth, kHeight, &unused)},
        {"jpeg", ReadJpeg, test::MakeJpegClaiming(colour, kWidth, kHeight)},
        {"jpeg_progressive", ReadJpeg, test::MakeJpegClaiming(colour, kWidth, kHeight, true)},
    };
}

// A check that counts its questions and says stop from the `stop_at`th on (never when 0).
struct CountingCheck {
    int asked = 0;
    int stop_at = 0;
    CancelCheck Check() {
        return [this] { return ++asked >= stop_at && stop_at > 0; };
    }
};

TEST(StopTest, EveryReaderAsksBetweenRowsAndStopsWhenTold) {
    for (const File& f : Files()) {
        SCOPED_TRACE(f.name);
        PixelImage plain;
        ASSERT_TRUE(f.read(f.bytes, plain, {}));

        CountingCheck never;
        PixelImage asked_image;
        ASSERT_TRUE(f.read(f.bytes, asked_image, {.cancel = never.Check()}));
        EXPECT_EQ(asked_image.pixels, plain.pixels);
        // libjpeg gives a row of blocks (up to 16 rows) at a time; the others one row.
        EXPECT_GE(never.asked * 16, kHeight) << "asked " << never.asked << " times";

        CountingCheck stopping;
        stopping.stop_at = never.asked / 2 + 1;
        PixelImage stopped;
        const ImagingStatus status = f.read(f.bytes, stopped, {.cancel = stopping.Check()});
        EXPECT_EQ(status.code(), ImagingError::Cancelled) << status.message();
        EXPECT_TRUE(stopped.empty());
        EXPECT_EQ(stopping.asked, stopping.stop_at);  // nothing asked after the stop
    }
}

TEST(StopTest, ResizeAsksBetweenRowsAndStopsWhenTold) {
    const PixelImage colour = test::Pattern24(kWidth, kHeight);
    const PixelImage indexed = test::Pattern8(kWidth, kHeight, 16);
    for (const PixelImage* source : {&colour, &indexed}) {
        SCOPED_TRACE(source->bits);
        CountingCheck never;
        PixelImage out;
        ASSERT_TRUE(ResizeBilinear(source->View(), 30, 200, out, never.Check()));
        EXPECT_GE(never.asked, 200);
        CountingCheck stopping;
        stopping.stop_at = 50;
        EXPECT_EQ(ResizeBilinear(source->View(), 30, 200, out, stopping.Check()).code(),
                  ImagingError::Cancelled);
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace skenvara
