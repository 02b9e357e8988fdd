// The 16-colour icon images that the programs' slots carry, decoded for their windows and the desktop
// entry's picture: colours by palette, rows bottom-up, the mask as transparency, padded rows of odd widths;
// anything else, or too few bytes, refused.
#include "platform/slot/icon_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "tests/support/icon_fixtures.h"

namespace skenvara {
namespace {

using testing::Bytes;
using testing::Put32At;

// An image of `side` x `side` pixels, 4 bits, 16 palette entries, all colours index 0 and no mask bits.
struct Icon {
    // Layout used by every method: a 40-byte header, 16 palette entries of 4 bytes at offset 40,
    // then the colour rows, then the mask rows.
    explicit Icon(int side) : side(side), bytes(testing::IconImageBytes(side, 4)) {}
    // Four bits a pixel, rounded up to whole 32-bit words: side 3 needs 12 bits and takes 4 bytes,
    // side 33 needs 132 bits and takes 20.
    size_t ColourRow() const { return (size_t(side) * 4 + 31) / 32 * 4; }
    // One bit a pixel, padded the same way: side 33 takes 8 bytes a row.
    size_t MaskRow() const { return (size_t(side) + 31) / 32 * 4; }
    Icon& Palette(int index, uint8_t red, uint8_t green, uint8_t blue) {
        // Entries are stored blue, green, red; the fourth byte is left as the fixture made it.
        const size_t at = 40 + size_t(index) * 4;
        bytes[at] = blue, bytes[at + 1] = green, bytes[at + 2] = red;
        return *this;
    }
    // `y` counts from the top; the file stores the bottom row first.
    Icon& Colour(int x, int y, uint8_t index) {
        // Row side-1-y because the bottom row is stored first; an even x is the high nibble of its
        // byte, an odd x the low one.
        uint8_t& b = bytes[40 + 64 + size_t(side - 1 - y) * ColourRow() + size_t(x) / 2];
        b = x % 2 ? uint8_t((b & 0xF0) | index) : uint8_t((b & 0x0F) | index << 4);
        return *this;
    }
    Icon& Clear(int x, int y) {
        // The mask follows all colour rows; bit 7 of each byte is its leftmost pixel, and a set
        // bit makes that pixel transparent.
        bytes[40 + 64 + size_t(side) * ColourRow() + size_t(side - 1 - y) * MaskRow() + size_t(x) / 8] |=
            uint8_t(0x80 >> (x % 8));
        return *this;
    }
    int side;
    Bytes bytes;
};

struct Expected {
    int x, y;
    Pixel pixel;
};

struct Case {
    const char* why;
    std::function<Bytes()> make;
    // A width of 0 marks a case whose bytes must be refused.
    int width = 0, height = 0;  // 0: refused
    std::vector<Expected> pixels;
};

// The expected values pack alpha in the top byte, then red, green and blue, as the palette set to
// 255, 0, 0 shows by decoding to kRed; kClear is fully transparent.
constexpr Pixel kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr Pixel kClear = 0;

Case Refused(const char* why, std::function<Bytes()> make) {
    return {why, std::move(make), 0, 0, {}};
}

// A copy of the default icon with one edit applied, used for the header changes of the refused
// cases.
Bytes Edited(int side, const std::function<void(Bytes&)>& edit) {
    Bytes b = Icon(side).bytes;
    edit(b);
    return b;
}

// Header fields edited below: size at 0, width at 4, height at 8 (colour plus mask rows, so twice
// the side), planes at 12 and colour count at 32.
const Case kCases[] = {
    {"colours by palette, the top row stored last",
     [] {
         return Icon(2)
             .Palette(1, 255, 0, 0)
             .Palette(2, 0, 255, 0)
             .Palette(3, 0, 0, 255)
             .Palette(15, 255, 255, 255)
             .Colour(0, 0, 1)
             .Colour(1, 0, 2)
             .Colour(0, 1, 3)
             .Colour(1, 1, 15)
             .bytes;
     },
     2,
     2,
     {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kWhite}}},
    {"a set mask bit is transparent whatever its colour",
     [] { return Icon(2).Palette(1, 255, 0, 0).Colour(0, 0, 1).Colour(1, 0, 1).Clear(1, 0).bytes; },
     2,
     2,
     {{0, 0, kRed}, {1, 0, kClear}, {0, 1, kBlackPixel}, {1, 1, kBlackPixel}}},
    {"odd width 3: the last pixel is a high nibble and rows are padded to 4 bytes",
     [] {
         return Icon(3)
             .Palette(1, 255, 0, 0)
             .Palette(2, 0, 255, 0)
             .Colour(2, 0, 1)
             .Colour(2, 2, 2)
             .Clear(1, 2)
             .bytes;
     },
     3,
     3,
     {{2, 0, kRed}, {1, 0, kBlackPixel}, {2, 2, kGreen}, {1, 2, kClear}, {0, 2, kBlackPixel}}},
    {"width 33: mask rows of 8 bytes, the 33rd bit in the fifth",
     [] { return Icon(33).Palette(1, 0, 0, 255).Colour(32, 32, 1).Clear(32, 0).bytes; },
     33,
     33,
     {{32, 0, kClear}, {31, 0, kBlackPixel}, {32, 32, kBlue}, {0, 32, kBlackPixel}}},
    {"the slots' own sizes",
     [] { return Icon(32).Palette(1, 255, 0, 0).Colour(31, 31, 1).Clear(0, 0).bytes; },
     32,
     32,
     {{31, 31, kRed}, {0, 0, kClear}}},
    {"a short palette: indices past its colours read black",
     [] {
         Bytes b = Icon(2).Palette(1, 0, 255, 0).Colour(0, 0, 1).Colour(1, 0, 5).bytes;
         // Sets the colour count to 2; the erase then removes entries 2 to 15, so the pixel data
         // follow right after two entries and index 5 lies past the palette.
         Put32At(b, 32, 2);
         b.erase(b.begin() + 40 + 8, b.begin() + 40 + 64);
         return b;
     },
     2,
     2,
     {{0, 0, kGreen}, {1, 0, kBlackPixel}}},
    Refused("one byte short of the mask",
            [] {
                Bytes b = Icon(16).bytes;
                // The last byte removed belongs to the last mask row.
                b.pop_back();
                return b;
            }),
    Refused("the header alone",
            [] {
                Bytes b = Icon(16).bytes;
                // Keeps the 40-byte header and drops palette, colours and mask.
                b.resize(40);
                return b;
            }),
    Refused("nothing", [] { return Bytes{}; }),
    Refused("8 bits a pixel", [] { return testing::IconImageBytes(16, 8); }),
    Refused("1 bit a pixel", [] { return testing::IconImageBytes(16, 1); }),
    Refused("run-length compressed", [] { return testing::IconImageBytes(16, 4, 2); }),
    Refused("a header of another size", [] { return Edited(16, [](Bytes& b) { Put32At(b, 0, 108); }); }),
    Refused("two planes", [] { return Edited(16, [](Bytes& b) { b[12] = 2; }); }),
    Refused("an odd height (no mask half)", [] { return Edited(16, [](Bytes& b) { Put32At(b, 8, 31); }); }),
    Refused("width 0", [] { return Edited(16, [](Bytes& b) { Put32At(b, 4, 0); }); }),
    Refused("a negative width", [] { return Edited(16, [](Bytes& b) { Put32At(b, 4, uint32_t(-16)); }); }),
    Refused("a negative height", [] { return Edited(16, [](Bytes& b) { Put32At(b, 8, uint32_t(-32)); }); }),
    Refused("width 257", [] { return Edited(16, [](Bytes& b) { Put32At(b, 4, 257); }); }),
    Refused("17 colours", [] { return Edited(16, [](Bytes& b) { Put32At(b, 32, 17); }); }),
    Refused("a width past the bytes", [] { return Edited(16, [](Bytes& b) { Put32At(b, 4, 200); }); }),
};

// A case with width 0 must decode to nothing; any other must give the stated width and height (the
// side, half the header's height) and each listed pixel.
TEST(DecodeIconImage, Table) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const std::optional<Surface> image = DecodeIconImage(c.make());
        if (c.width == 0) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width(), c.width);
        ASSERT_EQ(image->height(), c.height);
        for (const Expected& e : c.pixels)
            EXPECT_EQ(image->at(e.x, e.y), e.pixel) << "at " << e.x << "," << e.y << std::hex;
    }
}

}  // namespace
}  // namespace skenvara
