// An Image/Text filled from files: an image file read whole, its thumbnail, and the wallpaper picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/base/engine_services.h"
#include "engine/commands/image_text.h"
#include "engine/player/wallpaper_source.h"
#include "platform/imaging/image_io.h"
#include "platform/util/temp_folder.h"
#include "tests/support/engine_fixtures.h"
#include "tools/scene/sample_scene.h"

namespace skenvara {
namespace {

// A w x h picture of one colour (0xRRGGBB), written as BMP.
std::string WritePicture(const std::string& name, int w, int h, uint32_t rgb) {
    PixelImage image;
    EXPECT_TRUE(AllocatePixels(image, w, h, 24));
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = static_cast<uint8_t>(rgb);
        image.pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
        image.pixels[i + 2] = static_cast<uint8_t>(rgb >> 16);
    }
    const std::string path = GetTempFilePath(name);
    EXPECT_TRUE(SaveBmpFile(path, image.View()));
    return path;
}

// Hands out a prepared picture file (or nothing) as the desktop's wallpaper.
class FakeWallpaper : public WallpaperSource {
public:
    bool ExportWallpaperToJpeg(const std::string& path, int& out_style, std::string& out_message) override {
        out_style = style;
        out_message = message;
        if (picture.empty()) return false;
        ByteBuffer bytes;
        return ReadImageFileBytes(picture, bytes) && WriteImageFileBytes(path, bytes);
    }
    ColorRef DesktopColour() override { return colour; }

    std::string picture;
    int style = 1;
    std::string message;
    ColorRef colour = 0x00FF00;  // green

private:
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

class ImageFilesTest : public ::testing::Test {
protected:
    void TearDown() override { CleanupTempFolder(); }
    // The written wallpaper picture, decoded.
    PixelImage Capture(const CImageText& item) {
        const std::string out = GetTempFilePath("wallpaper.jpg");
        EXPECT_TRUE(item.CaptureWallpaper(out));
        PixelImage image;
        EXPECT_TRUE(ReadImageFile(out, image));
        return image;
    }
    static bool IsColour(const PixelImage& image, int x, int y, uint32_t rgb) {
        const uint8_t* p = image.Row(y) + size_t(x) * 3;
        const int want[3] = {int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)};
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - want[i]) > 12) return false;
        return true;
    }

    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
};

TEST_F(ImageFilesTest, AFileIsReadWholeAndNamedByItsFileName) {
    const std::string path = WritePicture("photo.bmp", 64, 48, 0xFF0000);
    CImageText item;
    ASSERT_TRUE(item.LoadImageFile(path));
    EXPECT_EQ(item.display_name, "photo.bmp");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(item.image.size(), size_t(st.st_size));
    EXPECT_FALSE(item.LoadImageFile(GetTempFilePath("missing.bmp")));
    EXPECT_TRUE(item.image.empty());
}

TEST_F(ImageFilesTest, AThumbnailFromAFileLeavesTheBytesAlone) {
    CImageText item;
    ASSERT_TRUE(item.LoadImageFile(WritePicture("held.bmp", 10, 10, 0x0000FF)));
    const ByteBuffer held = item.image;
    ASSERT_TRUE(item.MakeThumbnail(WritePicture("other.bmp", 320, 200, 0xFF0000)));
    EXPECT_EQ(item.thumbnail.size(), size_t(CImageText::kThumbWidth * CImageText::kThumbHeight * 3));
    EXPECT_EQ(item.GetBitmapSize(), (Size{320, 200}));
    EXPECT_EQ(item.image, held);
    // A file that is no picture leaves no thumbnail behind.
    const std::string text = GetTempFilePath("notes.bmp");
    ASSERT_TRUE(WriteImageFileBytes(text, std::span(reinterpret_cast<const uint8_t*>("hello"), 5)));
    EXPECT_FALSE(item.MakeThumbnail(text));
    EXPECT_TRUE(item.thumbnail.empty());
}

// A thumbnail reads the size from the header and only the pixels it shows: a JPEG of a few hundred bytes
// that claims 16384 x 16384 costs no more than the saver lets a picture cost.
TEST_F(ImageFilesTest, AThumbnailOfAPictureThatClaimsAHugeSizeCostsLittle) {
    const std::vector<uint8_t> jpeg = MakeClaimingJpeg(16384);
    ASSERT_FALSE(jpeg.empty());
    CImageText item;
    item.image.assign(jpeg.begin(), jpeg.end());
    ResetLargestPixelAllocation();
    ASSERT_TRUE(item.MakeThumbnail());
    EXPECT_LE(LargestPixelAllocation(), uint64_t{16} << 20);
    EXPECT_EQ(item.GetBitmapSize(), (Size{16384, 16384}));
    EXPECT_EQ(item.thumbnail.size(), size_t(CImageText::kThumbWidth * CImageText::kThumbHeight * 3));
}

TEST_F(ImageFilesTest, TheWallpaperIsLaidOutByItsStyleOnTheDesktopColour) {
    env.screen = {1024, 768};
    FakeWallpaper wallpaper;
    wallpaper.picture = WritePicture("wall.bmp", 640, 480, 0xFF0000);
    CImageText item;
    item.display_name = "kept";

    wallpaper.style = 1;  // centred at 192, 144
    PixelImage shot = Capture(item);
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    EXPECT_TRUE(IsColour(shot, 190, 142, 0x00FF00));
    EXPECT_TRUE(IsColour(shot, 194, 146, 0xFF0000));
    EXPECT_TRUE(IsColour(shot, 829, 621, 0xFF0000));
    EXPECT_TRUE(IsColour(shot, 834, 626, 0x00FF00));

    wallpaper.style = 3;  // stretched: no desktop colour left
    shot = Capture(item);
    EXPECT_TRUE(IsColour(shot, 2, 2, 0xFF0000));
    EXPECT_TRUE(IsColour(shot, 1021, 765, 0xFF0000));

    // Tiled 100 x 100 pictures with the mixing raster operation: OR of blue onto the green desktop.
    wallpaper.picture = WritePicture("tile.bmp", 100, 100, 0x0000FF);
    wallpaper.style = 2;
    item.item_colour.mixing = 1;
    shot = Capture(item);
    EXPECT_TRUE(IsColour(shot, 5, 5, 0x00FFFF));
    EXPECT_TRUE(IsColour(shot, 1020, 764, 0x00FFFF));

    EXPECT_EQ(item.display_name, "kept");
    EXPECT_TRUE(item.image.empty());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(ImageFilesTest, AnUnusableWallpaperIsSaidAndLeavesThePlainColour) {
    env.screen = {320, 200};
    FakeWallpaper wallpaper;
    wallpaper.message = "Error during opening wallpaper file.";
    CImageText item;
    const PixelImage shot = Capture(item);
    ASSERT_EQ(shot.width, 320);
    EXPECT_TRUE(IsColour(shot, 160, 100, 0x00FF00));
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Error during opening wallpaper file."});
}

}  // namespace
}  // namespace skenvara
