/*
 * Builds a complete SWF movie in memory from an SwfSpec. MakeSwf first assembles everything after
 * the eight-byte file header: the frame RECT, the rate, the frame count, a background tag, one
 * show-frame tag per frame and an end tag. It then writes signature, version and uncompressed
 * length, and appends that body as is, zlib-deflated, or LZMA-packed with its own size field.
 * Compression failures throw std::runtime_error.
 */
#include "tests/support/swf_writer.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace skenvara::test {

namespace {
// Writes the low `bytes` bytes of `value`, least significant first: PutLe(out, 0x0A00, 2) appends
// 00 0A.
void PutLe(ByteBuffer& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RECT of 0, x, 0, y in twips, with 16-bit fields where they hold the values and up to 31 bits where
// not (a sign bit kept while there is room for one).
void PutRect(ByteBuffer& out, uint32_t x, uint32_t y) {
    const uint32_t fields[4] = {0, x, 0, y};
    unsigned needed = 0;
    for (uint32_t v : {x, y})
        while (needed < 32 && (v >> needed) != 0) ++needed;
    // The width is one bit more than the larger value needs, kept between 16 and 31: 320 pixels
    // are 6400 twips, 13 bits, giving 16; 0x7FFFFFFF needs 31 and stays 31.
    const unsigned n = std::min(31u, std::max(16u, needed + 1));
    uint64_t bits = 0;
    int count = 0;
    auto push = [&](uint32_t value, unsigned length) {
        for (int i = int(length) - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1u);
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                count = 0;
            }
        }
    };
    push(n, 5);
    for (uint32_t f : fields) push(f, n);
    // Five length bits and four fields rarely end on a byte: with n = 16 that is 69 bits, so the
    // last byte holds five bits with zeros below.
    if (count) out.push_back(static_cast<uint8_t>(bits << (8 - count)));
}

void PutTag(ByteBuffer& out, int code, const ByteBuffer& body) {
    // The short header keeps the length in the low six bits; every body written here is three
    // bytes or empty.
    PutLe(out, uint32_t(code << 6) | uint32_t(body.size()), 2);
    out.insert(out.end(), body.begin(), body.end());
}

ByteBuffer Deflate(const ByteBuffer& in) {
    uLongf size = compressBound(in.size());
    ByteBuffer out(size);
    if (compress(out.data(), &size, in.data(), in.size()) != Z_OK) throw std::runtime_error("deflate");
    out.resize(size);
    return out;
}

// The raw LZMA stream with its five property bytes in front (the .lzma layout without its size field).
ByteBuffer LzmaPack(const ByteBuffer& in) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &options) != LZMA_OK) throw std::runtime_error("lzma");
    ByteBuffer out(in.size() + 1024);
    s.next_in = in.data();
    s.avail_in = in.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    lzma_ret result;
    do result = lzma_code(&s, LZMA_FINISH);
    while (result == LZMA_OK);
    const size_t produced = out.size() - s.avail_out;
    lzma_end(&s);
    if (result != LZMA_STREAM_END) throw std::runtime_error("lzma");
    out.resize(produced);
    // The alone encoder writes five property bytes, an eight-byte uncompressed size, then the
    // data; erasing bytes 5 to 12 drops that size.
    out.erase(out.begin() + 5, out.begin() + 13);
    return out;
}
}  // namespace

ByteBuffer MakeSwf(const SwfSpec& spec) {
    ByteBuffer body;
    PutRect(body, spec.frame_twips_x ? spec.frame_twips_x : uint32_t(spec.width) * 20,
            spec.frame_twips_y ? spec.frame_twips_y : uint32_t(spec.height) * 20);
    // A rate of 10 becomes 0x0A00, whole frames in the high byte.
    PutLe(body, uint32_t(spec.frame_rate) << 8, 2);  // 8.8 fixed point
    PutLe(body, uint32_t(spec.frames), 2);
    PutTag(body, 9,
           {uint8_t(spec.background >> 16), uint8_t(spec.background >> 8), uint8_t(spec.background)});
    for (int i = 0; i < spec.frames; ++i) PutTag(body, 1, {});
    PutTag(body, 0, {});

    // The declared length counts the uncompressed file, the eight header bytes included, whatever
    // the packing.
    const uint32_t length = uint32_t(8 + body.size());
    ByteBuffer out;
    const char* signature = spec.packing == SwfPacking::Stored ? "FWS"
                            : spec.packing == SwfPacking::Zlib ? "CWS"
                                                               : "ZWS";
    out.insert(out.end(), signature, signature + 3);
    out.push_back(spec.packing == SwfPacking::Lzma ? 13 : 10);
    PutLe(out, length, 4);
    if (spec.packing == SwfPacking::Stored) {
        out.insert(out.end(), body.begin(), body.end());
    } else if (spec.packing == SwfPacking::Zlib) {
        const ByteBuffer packed = Deflate(body);
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        ByteBuffer packed = LzmaPack(body);
        // Property bytes 1 to 4 are the little-endian dictionary size.
        if (spec.lzma_dictionary != 0)
            for (int i = 0; i < 4; ++i) packed[1 + i] = uint8_t(spec.lzma_dictionary >> (8 * i));
        // The compressed size leaves out the five property bytes.
        PutLe(out, uint32_t(packed.size() - 5), 4);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

}  // namespace skenvara::test
