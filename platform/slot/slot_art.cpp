/*
 * Checks that user art has the exact byte layout of a slot part, so the make step can copy it in
 * place. FitsLogoSlot reads a bitmap file's 14-byte file header and then the shared info-header
 * parse; FitsIconSlot reads the info header alone. Both hand that header to one paletted-format
 * test, and both check the length first, so every read falls inside the bytes given.
 */
#include "platform/slot/slot_art.h"

#include "platform/imaging/byte_reader.h"
#include "platform/slot/program_slot.h"

namespace skenvara {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kUncompressed = 0;

struct InfoHeader {
    uint32_t size = 0;
    int32_t width = 0, height = 0;
    uint16_t planes = 0, bit_count = 0;
    uint32_t compression = 0, image_bytes = 0;
    int32_t x_resolution = 0, y_resolution = 0;
    uint32_t colours_used = 0, colours_important = 0;
};

InfoHeader ReadInfoHeader(imaging_detail::ByteReader& r) {
    InfoHeader h;
    h.size = r.U32(), h.width = r.I32(), h.height = r.I32();
    h.planes = r.U16(), h.bit_count = r.U16();
    h.compression = r.U32(), h.image_bytes = r.U32();
    h.x_resolution = r.I32(), h.y_resolution = r.I32();
    h.colours_used = r.U32(), h.colours_important = r.U32();
    return h;
}

// A colours-used count of 0 means the full palette. Any count other than 1 << bits (256 at 8 bits,
// 16 at 4) is refused, because the slot's size leaves room for exactly that many entries.
bool Paletted(const InfoHeader& h, int32_t width, int32_t height, uint16_t bits) {
    return h.size == kInfoHeaderBytes && h.width == width && h.height == height && h.planes == 1 &&
           h.bit_count == bits && h.compression == kUncompressed &&
           (h.colours_used == 0 || h.colours_used == (1u << bits));
}

}  // namespace

bool FitsLogoSlot(std::span<const uint8_t> bitmap_file) {
    if (bitmap_file.size() != kFileHeaderBytes + kSlotLogoBytes) return false;
    imaging_detail::ByteReader r(bitmap_file);
    const uint8_t b = r.U8(), m = r.U8();
    r.Skip(8);  // file size and reserved words: writers differ, and the length is checked above
    // Must be 14 + 40 + 1024 = 1078: the pixels start right after the palette, with no gap.
    const uint32_t pixels_at = r.U32();
    const InfoHeader h = ReadInfoHeader(r);
    return !r.failed() && b == 'B' && m == 'M' &&
           pixels_at == kFileHeaderBytes + kInfoHeaderBytes + 256 * 4 &&
           Paletted(h, kSlotLogoWidth, kSlotLogoHeight, 8);
}

bool FitsIconSlot(std::span<const uint8_t> icon_image, uint32_t side) {
    // Sides above 256 are refused before IconImageBytes runs, so its products cannot wrap and
    // int32_t(side * 2) stays in range.
    if (side > 256 || icon_image.size() != IconImageBytes(side)) return false;
    imaging_detail::ByteReader r(icon_image);
    const InfoHeader h = ReadInfoHeader(r);
    // The height is twice the side because the header counts colour rows and mask rows together:
    // 32 for the 16 x 16 icon.
    return !r.failed() && Paletted(h, int32_t(side), int32_t(side * 2), 4);
}

}  // namespace skenvara
