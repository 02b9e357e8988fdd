// Damaged files: every one must fail with an error (never crash, never read out of bounds) and leave the
// output empty. Runs under the sanitizer build too.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "platform/imaging/bmp_codec.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_codec.h"
#include "platform/imaging/png_codec.h"
#include "platform/imaging/tga_codec.h"
#include "test_images.h"

namespace skenvara {
namespace {

using Reader = ImagingStatus (*)(std::span<const uint8_t>, PixelImage&, const ReadOptions&);
using Bytes = std::vector<uint8_t>;

// Little-endian stores into bytes that already exist, for BMP, PCX and TGA headers; Put32 writes
// the low half first.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v), Put16(b, at + 2, v >> 16);
}
// Big-endian stores for JPEG and PNG fields; Put32Big writes the high half first.
void Put16Big(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v);
}
void Put32Big(Bytes& b, size_t at, uint32_t v) {
    Put16Big(b, at, v >> 16), Put16Big(b, at + 2, v);
}

// Gives the offset of the 0xFF opening the first such marker after the two-byte start of image; if
// none is found the test is marked failed and 0 is returned, so the damage that follows lands at
// the file's start.
size_t FindMarker(const Bytes& b, uint8_t marker) {
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker) return i;
    ADD_FAILURE() << "marker not found";
    return 0;
}

// Offset of a PNG chunk's type field.
size_t FindChunk(const Bytes& b, const char* type) {
    // Steps from the end of the 8-byte signature, skipping 12 bytes plus the data for each chunk
    // (length, type, CRC); for the first chunk, IHDR, the type is at 12, width at 16, bit depth at
    // 24 and the CRC at 29.
    for (size_t i = 8; i + 8 <= b.size();) {
        uint32_t length =
            uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3];
        // The loop bound i + 8 <= size keeps this four-byte compare inside the file.
        if (std::memcmp(&b[i + 4], type, 4) == 0) return i + 4;
        i += 12 + length;
    }
    ADD_FAILURE() << "chunk not found";
    return 0;
}

// Recomputes the CRC over the type and data, the 4 + length bytes from the type on, and stores it
// right after the data, so a damaged field reaches the reader's checks instead of failing on the
// checksum.
void FixCrc(Bytes& b, const char* type) {
    size_t at = FindChunk(b, type);
    uint32_t length =
        uint32_t(b[at - 4]) << 24 | uint32_t(b[at - 3]) << 16 | uint32_t(b[at - 2]) << 8 | b[at - 1];
    Put32Big(b, at + 4 + length, uint32_t(crc32(0, &b[at], uInt(4 + length))));
}

struct Format {
    const char* name;
    Reader read;
    Bytes file;
    // Zero until Formats replaces it with the whole file size.
    size_t complete_prefix;  // shorter prefixes must all fail
};

std::vector<Format> Formats() {
    const PixelImage photo = test::Pattern24(4, 3);  // 12-byte rows: no BMP padding to leave out
    const PixelImage indexed = test::Pattern8(13, 7, 256);
    Bytes jpeg;
    EXPECT_TRUE(EncodeJpeg(test::Gradient24(24, 16).View(), {.quality = 80, .progressive = false}, jpeg));
    Bytes progressive;
    EXPECT_TRUE(
        EncodeJpeg(test::Gradient24(24, 16).View(), {.quality = 80, .progressive = true}, progressive));
    Bytes png = test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 13, 9, nullptr);
    Bytes interlaced = test::MakePng({PNG_COLOR_TYPE_PALETTE, 4, true}, 13, 9, nullptr);
    auto bmp = [](const PixelImage& p, test::BmpLayout l) { return test::MakeBmp(p, l); };
    std::vector<Format> formats = {
        {"bmp24", ReadBmp, bmp(photo, {}), 0},
        {"bmp8", ReadBmp, bmp(test::Pattern8(16, 7, 256), {.bpp = 8}), 0},
        {"bmp_rle8", ReadBmp, bmp(indexed, {.bpp = 8, .compression = 1}), 0},
        {"bmp_rle4", ReadBmp, bmp(test::Pattern8(13, 7, 16), {.bpp = 4, .compression = 2}), 0},
        {"jpeg", ReadJpeg, jpeg, 0},
        {"jpeg_progressive", ReadJpeg, progressive, 0},
        {"png", ReadPng, png, png.size() - 12},  // the IEND chunk is not needed
        {"png_interlaced", ReadPng, interlaced, interlaced.size() - 12},
        {"pcx8", ReadPcx, test::MakePcx(indexed, 8, 1), 0},
        {"pcx24", ReadPcx, test::MakePcx(test::Pattern24(13, 7), 8, 3), 0},
        {"tga24", ReadTga, test::MakeTga(photo, {.image_type = 2}), 0},
        {"tga_rle32", ReadTga, test::MakeTga(test::Pattern24(13, 7), {.image_type = 10, .depth = 32}), 0},
        {"tga_rle_mapped", ReadTga, test::MakeTga(test::Pattern8(13, 7, 60), {.image_type = 9, .depth = 8}),
         0},
    };
    // For most formats every cut short of the whole file must fail; the PNGs stop 12 bytes short,
    // the size of an IEND chunk with no data.
    for (Format& f : formats)
        if (f.complete_prefix == 0) f.complete_prefix = f.file.size();
    return formats;
}

TEST(CorruptImages, EveryShorterPrefixFails) {
    for (const Format& f : Formats()) {
        PixelImage image;
        // The whole file must read first, so each failure below comes from the cut alone.
        ImagingStatus whole = f.read(f.file, image, {});
        ASSERT_TRUE(whole) << f.name << ": " << whole.message();
        for (size_t length = 0; length < f.complete_prefix; ++length) {
            Bytes prefix(f.file.begin(), f.file.begin() + std::ptrdiff_t(length));
            // Filling the output before each read lets the empty() check show that a failing
            // reader clears what it was given.
            image = test::Pattern24(2, 2);
            ImagingStatus status = f.read(prefix, image, {});
            ASSERT_FALSE(status) << f.name << " cut to " << length << " bytes";
            EXPECT_TRUE(image.empty()) << f.name;
            EXPECT_NE(status.message(), "") << f.name;
        }
    }
}

// Every early byte set to values that break headers: the reader may succeed or fail, but a success
// gives a whole image and a failure an empty one.
TEST(CorruptImages, MutatedHeadersNeverCrash) {
    for (const Format& f : Formats()) {
        // At most the first 200 bytes, each set to 0, 0xFF, 0x80 and its own value XOR 0x55, which
        // always differs from the original, and each read at 24 and at 8 bits.
        for (size_t at = 0; at < std::min<size_t>(f.file.size(), 200); ++at) {
            for (uint8_t value : {uint8_t(0), uint8_t(0xFF), uint8_t(0x80), uint8_t(f.file[at] ^ 0x55)}) {
                Bytes mutated = f.file;
                mutated[at] = value;
                for (int bits : {24, 8}) {
                    PixelImage image;
                    ImagingStatus status = f.read(mutated, image, {.bits = bits});
                    if (status) {
                        // A success must hold exactly width x height pixels at the requested
                        // depth, e.g. 13 x 7 at 8 bits is 91 bytes, so no reader can pass with a
                        // short buffer.
                        ASSERT_EQ(image.pixels.size(),
                                  size_t(image.width) * size_t(image.height) * size_t(bits / 8))
                            << f.name << " byte " << at;
                    } else {
                        ASSERT_TRUE(image.empty()) << f.name << " byte " << at;
                        ASSERT_NE(status.code(), ImagingError::None);
                    }
                }
            }
        }
    }
}

// A file that reads cleanly, a change made to a copy of it, and the one error code the reader must
// then give.
struct Damage {
    const char* name;
    Reader read;
    Bytes file;
    std::function<void(Bytes&)> damage;
    ImagingError expected;
};

std::vector<Damage> Damages() {
    // BMP fields below: 10 pixel offset, 14 info header size, 18 and 22 width and height, 28 bits,
    // 30 compression. The huge_within_limits cases claim sizes the size limits accept, so only the
    // lack of data can refuse them, with Truncated.
    const Bytes bmp = test::MakeBmp(test::Pattern24(4, 3), {});
    const Bytes rle = test::MakeBmp(test::Pattern8(13, 7, 256), {.bpp = 8, .compression = 1});
    Bytes jpeg;
    EXPECT_TRUE(EncodeJpeg(test::Gradient24(24, 16).View(), {}, jpeg));
    const Bytes png = test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 13, 9, nullptr);
    // PCX fields: 0 maker, 2 encoding, 3 bits, 4 to 10 the window's xmin, ymin, xmax, ymax, 66
    // bytes a line; the byte 769 from the end precedes the final 768 bytes, three for each of 256
    // palette colours.
    const Bytes pcx = test::MakePcx(test::Pattern8(13, 7, 256), 8, 1);
    const Bytes tga = test::MakeTga(test::Pattern24(9, 6), {.image_type = 10});
    // TGA fields: 0 id length, 1 colour map type, 2 image type, 5 map length, 7 map entry bits, 12
    // and 14 width and height, 16 pixel depth, 17 descriptor.
    const Bytes mapped = test::MakeTga(test::Pattern8(9, 6, 30), {.image_type = 1, .depth = 8});
    using E = ImagingError;
    return {
        {"bmp_zero_width", ReadBmp, bmp, [](Bytes& b) { Put32(b, 18, 0); }, E::BadHeader},
        {"bmp_zero_height", ReadBmp, bmp, [](Bytes& b) { Put32(b, 22, 0); }, E::BadHeader},
        {"bmp_7_bits", ReadBmp, bmp, [](Bytes& b) { Put16(b, 28, 7); }, E::BadHeader},
        {"bmp_compression_9", ReadBmp, bmp, [](Bytes& b) { Put32(b, 30, 9); }, E::BadHeader},
        {"bmp_embedded_jpeg", ReadBmp, bmp, [](Bytes& b) { Put32(b, 30, 4); }, E::Unsupported},
        {"bmp_bitfields_at_24_bits", ReadBmp, bmp, [](Bytes& b) { Put32(b, 30, 3); }, E::BadHeader},
        {"bmp_info_size_huge", ReadBmp, bmp, [](Bytes& b) { Put32(b, 14, 0xFFFFFFF0); }, E::Truncated},
        {"bmp_info_size_8", ReadBmp, bmp, [](Bytes& b) { Put32(b, 14, 8); }, E::BadHeader},
        {"bmp_pixels_past_end", ReadBmp, bmp, [](Bytes& b) { Put32(b, 10, 0x7FFFFFFF); }, E::Truncated},
        {"bmp_pixels_inside_header", ReadBmp, bmp, [](Bytes& b) { Put32(b, 10, 5); }, E::BadHeader},
        {"bmp_too_wide", ReadBmp, bmp, [](Bytes& b) { Put32(b, 18, 100000); }, E::TooLarge},
        {"bmp_height_int_min", ReadBmp, bmp, [](Bytes& b) { Put32(b, 22, 0x80000000); }, E::TooLarge},
        {"bmp_huge_within_limits", ReadBmp, bmp, [](Bytes& b) { Put32(b, 18, 16384), Put32(b, 22, 16384); },
         E::Truncated},
        {"bmp_rle_top_down", ReadBmp, rle, [](Bytes& b) { Put32(b, 22, uint32_t(-7)); }, E::BadHeader},
        {"bmp_rle4_at_8_bits", ReadBmp, rle, [](Bytes& b) { Put32(b, 30, 2); }, E::BadHeader},
        {"bmp_rle_no_end", ReadBmp, rle, [](Bytes& b) { b.resize(b.size() - 4); }, E::Truncated},
        {"jpeg_no_soi", ReadJpeg, jpeg, [](Bytes& b) { b[1] = 0xD9; }, E::UnknownFormat},
        {"jpeg_zero_width", ReadJpeg, jpeg, [](Bytes& b) { Put16Big(b, FindMarker(b, 0xC0) + 7, 0); },
         E::CodecFailure},
        {"jpeg_huge", ReadJpeg, jpeg,
         [](Bytes& b) {
             // s is the 0xFF of the SOF0 marker, so s + 4 is precision, s + 5 and s + 7 height and
             // width, s + 9 the component count, as the neighbouring cases use them.
             size_t s = FindMarker(b, 0xC0);
             Put16Big(b, s + 5, 60000), Put16Big(b, s + 7, 60000);
         },
         E::TooLarge},
        {"jpeg_12_bit_precision", ReadJpeg, jpeg, [](Bytes& b) { b[FindMarker(b, 0xC0) + 4] = 12; },
         E::CodecFailure},
        {"jpeg_no_quantisation_table", ReadJpeg, jpeg, [](Bytes& b) { b[FindMarker(b, 0xDB) + 1] = 0xFE; },
         E::CodecFailure},
        {"jpeg_zero_components", ReadJpeg, jpeg, [](Bytes& b) { b[FindMarker(b, 0xC0) + 9] = 0; },
         E::CodecFailure},
        {"jpeg_cut_in_scan", ReadJpeg, jpeg, [](Bytes& b) { b.resize(FindMarker(b, 0xDA) + 40); },
         E::Truncated},
        {"png_bad_signature", ReadPng, png, [](Bytes& b) { b[1] = 'Q'; }, E::UnknownFormat},
        {"png_header_crc", ReadPng, png, [](Bytes& b) { b[29] ^= 1; }, E::CodecFailure},
        {"png_zero_width", ReadPng, png, [](Bytes& b) { Put32Big(b, 16, 0), FixCrc(b, "IHDR"); },
         E::CodecFailure},
        {"png_too_large", ReadPng, png, [](Bytes& b) { Put32Big(b, 16, 100000), FixCrc(b, "IHDR"); },
         E::TooLarge},
        {"png_depth_3", ReadPng, png, [](Bytes& b) { b[24] = 3, FixCrc(b, "IHDR"); }, E::CodecFailure},
        {"png_image_data_crc", ReadPng, png, [](Bytes& b) { b[FindChunk(b, "IDAT") + 6] ^= 0x40; },
         E::CodecFailure},
        {"png_bad_zlib_stream", ReadPng, png,
         [](Bytes& b) { b[FindChunk(b, "IDAT") + 4] = 0x00, FixCrc(b, "IDAT"); }, E::CodecFailure},
        {"pcx_bad_maker", ReadPcx, pcx, [](Bytes& b) { b[0] = 0x0B; }, E::UnknownFormat},
        {"pcx_encoding_5", ReadPcx, pcx, [](Bytes& b) { b[2] = 5; }, E::BadHeader},
        {"pcx_window_reversed", ReadPcx, pcx, [](Bytes& b) { Put16(b, 8, 0), Put16(b, 4, 100); },
         E::BadHeader},
        {"pcx_3_bits", ReadPcx, pcx, [](Bytes& b) { b[3] = 3; }, E::Unsupported},
        {"pcx_rows_too_short", ReadPcx, pcx, [](Bytes& b) { Put16(b, 66, 2); }, E::BadHeader},
        {"pcx_palette_missing", ReadPcx, pcx, [](Bytes& b) { b[b.size() - 769] = 0; }, E::BadData},
        {"pcx_too_large", ReadPcx, pcx,
         [](Bytes& b) { Put16(b, 4, 0), Put16(b, 8, 65535), Put16(b, 10, 65535); }, E::TooLarge},
        {"pcx_huge_within_limits", ReadPcx, pcx,
         [](Bytes& b) {
             // A window of 0 to 9999 gives 10000 x 10000 with 10000 bytes a line, a consistent
             // header that only the shortage of data can refuse.
             Put16(b, 4, 0), Put16(b, 6, 0), Put16(b, 8, 9999), Put16(b, 10, 9999), Put16(b, 66, 10000);
         },
         E::Truncated},
        {"tga_type_5", ReadTga, tga, [](Bytes& b) { b[2] = 5; }, E::BadHeader},
        {"tga_13_bits", ReadTga, tga, [](Bytes& b) { b[16] = 13; }, E::Unsupported},
        {"tga_zero_width", ReadTga, tga, [](Bytes& b) { Put16(b, 12, 0); }, E::BadHeader},
        {"tga_interleaved", ReadTga, tga, [](Bytes& b) { b[17] |= 0x40; }, E::Unsupported},
        {"tga_too_large", ReadTga, tga, [](Bytes& b) { Put16(b, 12, 65535), Put16(b, 14, 65535); },
         E::TooLarge},
        {"tga_huge_within_limits", ReadTga, tga, [](Bytes& b) { Put16(b, 12, 16000), Put16(b, 14, 16000); },
         E::Truncated},
        {"tga_id_past_end", ReadTga, tga, [](Bytes& b) { b[0] = 255, b.resize(100); }, E::Truncated},
        {"tga_mapped_without_map", ReadTga, mapped, [](Bytes& b) { b[1] = 0; }, E::BadHeader},
        {"tga_map_entries_7_bits", ReadTga, mapped, [](Bytes& b) { b[7] = 7; }, E::BadHeader},
        {"tga_map_past_end", ReadTga, mapped, [](Bytes& b) { Put16(b, 5, 60000); }, E::Truncated},
    };
}

TEST(CorruptImages, DamagedFilesFailWithTheirError) {
    for (const Damage& d : Damages()) {
        Bytes file = d.file;
        PixelImage image;
        // The clean read shows the error comes from the damage, and leaves pixels in image so the
        // empty() check below means the failed read cleared them.
        ASSERT_TRUE(d.read(file, image, {})) << d.name << " before the damage";
        d.damage(file);
        // Cleared so the last error seen afterwards can only come from the damaged read.
        ClearLastImagingError();
        ImagingStatus status = d.read(file, image, {});
        EXPECT_EQ(status.code(), d.expected) << d.name << ": " << status.message();
        EXPECT_EQ(LastImagingError(), d.expected) << d.name;
        // The stored error text must be the message the status carries.
        EXPECT_EQ(LastImagingErrorText(), status.message()) << d.name;
        EXPECT_TRUE(image.empty()) << d.name;
    }
}

}  // namespace
}  // namespace skenvara
