// CIconFile: the directory as the make step sees it, corrected from each image's own header, and files
// whose counts, offsets or sizes do not hold refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/imaging/icon_file.h"
#include "tests/platform/util/scratch.h"
#include "tests/support/icon_fixtures.h"

namespace skenvara {
namespace {

using testing::Bytes;
using testing::IconFileOf;
using testing::IconImage;

// Builds a square directory entry; uint8_t(side) keeps only the low byte, which matches ICO
// directories storing 256 as 0.
IconImage Image(int side, Bytes bytes) {
    IconImage i;
    i.width = i.height = uint8_t(side);
    i.bytes = std::move(bytes);
    return i;
}

// Copies the fixture bytes into the ByteBuffer that LoadFromBytes takes.
bool LoadBytes(CIconFile& icon, const Bytes& bytes) {
    return icon.LoadFromBytes(ByteBuffer(bytes.begin(), bytes.end()));
}

// Loads the icon file that the build installs at SKENVARA_DEFAULT_ICON.
TEST(CIconFile, ReadsTheBuildsOwnIcon) {
    CIconFile icon;
    ASSERT_TRUE(icon.Load(SKENVARA_DEFAULT_ICON));
    ASSERT_EQ(icon.image_count(), 2);
    EXPECT_EQ(icon.FindLargeIcon(), 0);
    EXPECT_EQ(icon.FindSmallIcon(), 1);
    EXPECT_EQ(icon.GetImageSize(0), 744);
    EXPECT_EQ(icon.GetImageSize(1), 296);
    // A 6-byte header plus two 16-byte directory records puts image 0 at 38 and image 1 at 38 +
    // 744 = 782.
    EXPECT_EQ(icon.GetImageOffset(0), 6 + 2 * 16);
    EXPECT_EQ(icon.GetImageOffset(1), 6 + 2 * 16 + 744);
    EXPECT_EQ(icon.GetImageDimensions(1), (IconDimensions{16, 16}));
    // The colour count comes from the directory record.
    EXPECT_EQ(icon.GetColourCount(0), 16);
    const Bytes small = testing::DefaultIconImage(16);
    // Image 1's bytes equal the 16-pixel fixture exactly.
    EXPECT_EQ(Bytes(icon.image_bytes(1).begin(), icon.image_bytes(1).end()), small);
    // An index is valid only below the image count.
    for (int bad : {-1, 2, 0xFFFF}) {
        EXPECT_EQ(icon.GetImageSize(bad), -1) << bad;
        EXPECT_EQ(icon.GetImageOffset(bad), -1) << bad;
        EXPECT_EQ(icon.GetImageDimensions(bad), IconDimensions{}) << bad;
        EXPECT_EQ(icon.GetColourCount(bad), -1) << bad;
        EXPECT_TRUE(icon.image_bytes(bad).empty()) << bad;
    }
}

TEST(CIconFile, TakesSizesFromTheImageHeaderAndColoursFromTheDirectory) {
    // The directory claims 0 x 0 (256) with no planes or bits; the header says 32 x 64 (colours and
    // mask) at 4 bits: the image is found as the 32 x 32 one.
    IconImage large = Image(32, testing::DefaultIconImage(32));
    large.width = large.height = 0;
    large.planes = large.bit_count = 0;
    // A 16 x 16 4-bit image whose directory says 256 colours is not a 16-colour image.
    IconImage small = Image(16, testing::DefaultIconImage(16));
    small.colours = 0;
    CIconFile icon;
    // The small image is listed first, so the large one is at index 1.
    ASSERT_TRUE(LoadBytes(icon, IconFileOf({small, large})));
    EXPECT_EQ(icon.GetImageDimensions(1), (IconDimensions{32, 32}));
    EXPECT_EQ(icon.FindLargeIcon(), 1);
    EXPECT_EQ(icon.FindSmallIcon(), -1);
    // The directory's 0 is reported as it stands, neither as 256 nor as the header's 16.
    EXPECT_EQ(icon.GetColourCount(0), 0);
}

TEST(CIconFile, FileWithOnlyASmallImage) {
    CIconFile icon;
    // With no 32 x 32 image, FindLargeIcon has nothing to return.
    ASSERT_TRUE(LoadBytes(icon, IconFileOf({Image(16, testing::DefaultIconImage(16))})));
    EXPECT_EQ(icon.FindLargeIcon(), -1);
    EXPECT_EQ(icon.FindSmallIcon(), 0);
}

TEST(CIconFile, PngImagesKeepTheirDirectoryRecord) {
    // Starts with the PNG signature, so no bitmap header is parsed from these 12 bytes.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    IconImage i = Image(48, png);
    i.colours = 0;
    CIconFile icon;
    ASSERT_TRUE(LoadBytes(icon, IconFileOf({i})));
    // The dimensions therefore stay at the directory's 48 x 48.
    EXPECT_EQ(icon.GetImageDimensions(0), (IconDimensions{48, 48}));
    EXPECT_EQ(icon.GetImageSize(0), int64_t(png.size()));
}

TEST(CIconFile, RefusesFilesWhoseDirectoryOrImagesDoNotHold) {
    // One record at byte 6 (byte count at +8, offset at +12) and the image at 22, whose bitmap
    // header holds its own size at 22, width at 26 and height at 30; byte 2 is the file type and
    // byte 4 the image count.
    const Bytes good = IconFileOf({Image(32, testing::DefaultIconImage(32))});
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }},
        {"header only", [](Bytes& b) { b.resize(6); }},
        {"a byte short: the image runs past the end", [](Bytes& b) { b.pop_back(); }},
        {"count past the records in the file", [](Bytes& b) { b[4] = 200; }},
        {"no images", [](Bytes& b) { b[4] = 0; }},
        {"a cursor file", [](Bytes& b) { b[2] = 2; }},
        {"not an icon file", [](Bytes& b) { b[0] = 'B'; }},
        {"offset past the end", [](Bytes& b) { testing::Put32At(b, 6 + 12, uint32_t(b.size() + 1)); }},
        {"offset far past the end", [](Bytes& b) { testing::Put32At(b, 6 + 12, 0xFFFFFFF0u); }},
        {"byte count past the end", [](Bytes& b) { testing::Put32At(b, 6 + 8, 0xFFFFFFFFu); }},
        {"offset inside the directory", [](Bytes& b) { testing::Put32At(b, 6 + 12, 6); }},
        {"empty image", [](Bytes& b) { testing::Put32At(b, 6 + 8, 0); }},
        {"image shorter than its header", [](Bytes& b) { testing::Put32At(b, 6 + 8, 20); }},
        {"header longer than the image", [](Bytes& b) { testing::Put32At(b, 22, 745); }},
        {"width 0", [](Bytes& b) { testing::Put32At(b, 22 + 4, 0); }},
        {"width over 256", [](Bytes& b) { testing::Put32At(b, 22 + 4, 257); }},
        {"negative height", [](Bytes& b) { testing::Put32At(b, 22 + 8, uint32_t(-64)); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so damage never accumulates across cases.
        Bytes bytes = good;
        c.damage(bytes);
        CIconFile icon;
        // Loading a good file first makes each case also prove that a refusal clears the earlier
        // state.
        ASSERT_TRUE(LoadBytes(icon, good));
        // A refused file leaves nothing loaded, not the file before it.
        EXPECT_FALSE(LoadBytes(icon, bytes)) << c.name;
        EXPECT_EQ(icon.image_count(), 0) << c.name;
        // With no images loaded, the lookup falls back to -1.
        EXPECT_EQ(icon.FindLargeIcon(), -1) << c.name;
    }
}

TEST(CIconFile, RefusesWhatIsNotARegularFile) {
    const testing::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const std::string fifo = dir + "/fifo.ico";
    // A FIFO exists on disk but is not a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CIconFile icon;
    EXPECT_FALSE(icon.Load(dir + "/missing.ico"));
    // A directory is refused as well.
    EXPECT_FALSE(icon.Load(dir));
    // Under POSIX, opening a FIFO for reading blocks until a writer appears, so a Load that
    // blocked on the open would hang the test.
    EXPECT_FALSE(icon.Load(fifo));  // and does not wait for a writer
}

}  // namespace
}  // namespace skenvara
