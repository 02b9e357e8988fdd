/*
 * Checks that image type detection goes by content. Each sample from the test writers is detected
 * both in memory and from a file named .bmp whatever it holds, and only the recognised samples
 * decode through the generic readers at their 6 x 4 size. Further tests fix the enum's integer
 * values and check the file error codes and the last-error record. The last test saves BMP and
 * JPEG files, reads them back, and confirms that a refused save leaves the existing file as it
 * was.
 */
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/image_io.h"
#include "platform/imaging/image_type.h"
#include "platform/imaging/jpeg_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

// Pairs raw bytes with the type that detection must report; the name only labels failure messages.
struct Sample {
    const char* name;
    std::vector<uint8_t> bytes;
    ImageType type;
};

// Every image sample is 6 x 4, so the size check in the detection test holds for each recognised
// one. The Unknown samples (text, a GIF-style header, empty input and a BM header with a bad info
// size) must be neither recognised nor readable.
std::vector<Sample> Samples() {
    const PixelImage photo = test::Pattern24(6, 4);
    const PixelImage indexed = test::Pattern8(6, 4, 16);
    std::vector<uint8_t> jpeg;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; a failed encode leaves jpeg empty, and that sample then fails as Unknown.
    EXPECT_TRUE(EncodeJpeg(photo.View(), {}, jpeg));
    return {
        {"bmp", test::MakeBmp(photo, {}), ImageType::Bmp},
        {"bmp_core", test::MakeBmp(indexed, {.bpp = 4, .core_header = true}), ImageType::Bmp},
        {"jpeg", jpeg, ImageType::Jpeg},
        {"png", test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 6, 4, nullptr), ImageType::Png},
        {"pcx8", test::MakePcx(indexed, 8, 1), ImageType::Pcx},
        {"pcx24", test::MakePcx(photo, 8, 3), ImageType::Pcx},
        {"tga_true", test::MakeTga(photo, {.image_type = 2, .depth = 24}), ImageType::Tga},
        {"tga_rle_mapped", test::MakeTga(indexed, {.image_type = 9, .depth = 8}), ImageType::Tga},
        {"tga_grey", test::MakeTga(indexed, {.image_type = 3, .depth = 8}), ImageType::Tga},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', ',', ' ', 't', 'h', 'i', 's', ' ', 'i', 's'},
         ImageType::Unknown},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ImageType::Unknown},
        {"empty", {}, ImageType::Unknown},
        {"bm_with_bad_info_size",
         {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0},
         ImageType::Unknown},
    };
}

TEST(ImageType, DetectsByContentFromMemoryAndFile) {
    const std::string dir = test::TempDir();
    for (const Sample& s : Samples()) {
        // Detection from memory, before any file is involved.
        EXPECT_EQ(DetectImageType(s.bytes), s.type) << s.name;
        // The name lies on purpose: content decides.
        const std::string path = dir + "/" + s.name + ".bmp";
        test::WriteFile(path, s.bytes);
        // Preset to Bmp so that a detector leaving the output untouched fails for every non-BMP
        // sample, including the Unknown ones.
        ImageType type = ImageType::Bmp;
        // Succeeds for Unknown content too: success means the file was read, not that a format was
        // found.
        ASSERT_TRUE(DetectImageTypeOfFile(path, type)) << s.name;
        EXPECT_EQ(type, s.type) << s.name;
        // Whatever is recognised, the generic reader reads.
        PixelImage image;
        // The status converts to true exactly when a format was recognised and decoded.
        EXPECT_EQ(bool(ReadImage(s.bytes, image)), s.type != ImageType::Unknown) << s.name;
        EXPECT_EQ(bool(ReadImageFile(path, image)), s.type != ImageType::Unknown) << s.name;
        ImageSize size;
        if (s.type != ImageType::Unknown) {
            ASSERT_TRUE(ReadImageSize(s.bytes, size)) << s.name;
            EXPECT_EQ(size, (ImageSize{6, 4})) << s.name;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(ImageType, TypeNumbersAreStable) {
    EXPECT_EQ(int(ImageType::Bmp), 1);
    EXPECT_EQ(int(ImageType::Jpeg), 3);
    EXPECT_EQ(int(ImageType::Png), 4);
    EXPECT_EQ(int(ImageType::Pcx), 5);
    EXPECT_EQ(int(ImageType::Tga), 14);
}

TEST(ImageType, FileErrorsAreReported) {
    // Cleared first so the last-error check below cannot pass on an error left by an earlier test.
    ClearLastImagingError();
    // Preset to Png to show that a failed detection resets the output to Unknown.
    ImageType type = ImageType::Png;
    EXPECT_EQ(DetectImageTypeOfFile("/nonexistent/x.png", type).code(), ImagingError::FileOpen);
    EXPECT_EQ(type, ImageType::Unknown);
    EXPECT_EQ(LastImagingError(), ImagingError::FileOpen);
    // The error text carries the path that failed.
    EXPECT_NE(LastImagingErrorText().find("/nonexistent/x.png"), std::string::npos);
    // A directory gives FileRead rather than FileOpen, which separates the two failure stages.
    EXPECT_EQ(DetectImageTypeOfFile("/tmp", type).code(), ImagingError::FileRead);
    PixelImage image;
    EXPECT_EQ(ReadImageFile("/nonexistent/x.png", image).code(), ImagingError::FileOpen);
    // Three bytes that match no format.
    EXPECT_EQ(ReadImage(std::vector<uint8_t>{1, 2, 3}, image).code(), ImagingError::UnknownFormat);
}

TEST(ImageType, SavedFilesReadBackAndFailedSavesKeepTheOldFile) {
    const std::string dir = test::TempDir();
    // A 256-colour 8-bit pattern of 96 x 112.
    const PixelImage logo = test::Pattern8(96, 112, 256);
    ASSERT_TRUE(SaveBmpFile(dir + "/Custom.bmp", logo.View()));
    PixelImage back;
    // Asking for 8 bits keeps the output paletted, so indices compare directly with the source.
    ASSERT_TRUE(ReadImageFile(dir + "/Custom.bmp", back, {.bits = 8}));
    EXPECT_EQ(back.pixels, logo.pixels);
    ASSERT_TRUE(SaveJpegFile(dir + "/snap.jpg", test::Gradient24(40, 30).View(),
                             {.quality = 100, .progressive = true}));
    ImageType type;
    ASSERT_TRUE(DetectImageTypeOfFile(dir + "/snap.jpg", type));
    EXPECT_EQ(type, ImageType::Jpeg);
    // The parent directory does not exist, so writing fails with FileWrite.
    EXPECT_EQ(SaveBmpFile(dir + "/missing/x.bmp", logo.View()).code(), ImagingError::FileWrite);
    // A refused image leaves the existing file as it was.
    EXPECT_EQ(SaveBmpFile(dir + "/Custom.bmp", PixelView{}).code(), ImagingError::InvalidArgument);
    // Reading back after the refused save proves the earlier contents survived.
    ASSERT_TRUE(ReadImageFile(dir + "/Custom.bmp", back, {.bits = 8}));
    EXPECT_EQ(back.pixels, logo.pixels);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace skenvara
