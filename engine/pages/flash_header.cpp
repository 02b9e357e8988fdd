#include "engine/pages/flash_header.h"

#include <lzma.h>
#include <zlib.h>

#include <array>
#include <cstring>

namespace skenvara {

namespace {
// The longest rectangle: a 5-bit field width of 31, then four fields of 31 bits.
constexpr size_t kMaxRectBytes = (5 + 4 * 31 + 7) / 8;
using RectBytes = std::array<uint8_t, kMaxRectBytes>;

// Unpacks at most `out.size()` bytes of a zlib stream; returns how many came out.
size_t InflateStart(std::span<const uint8_t> in, RectBytes& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT32_MAX));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int result = Z_OK;
    while (z.avail_out > 0 && result == Z_OK) result = inflate(&z, Z_SYNC_FLUSH);
    const size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    return produced;
}

// The LZMA body of a "ZWS" movie: after the 12-byte header come the five property bytes and the raw
// stream. liblzma reads the classic .lzma layout (properties, 64-bit size, stream), so the size is put
// in between as "unknown".
size_t LzmaStart(std::span<const uint8_t> in, RectBytes& out) {
    if (in.size() < 5) return 0;
    std::array<uint8_t, 13> header{};
    std::memcpy(header.data(), in.data(), 5);
    std::memset(header.data() + 5, 0xFF, 8);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, 64u << 20) != LZMA_OK) return 0;
    s.next_out = out.data();
    s.avail_out = out.size();
    lzma_ret result = LZMA_OK;
    s.next_in = header.data();
    s.avail_in = header.size();
    while (s.avail_in > 0 && result == LZMA_OK) result = lzma_code(&s, LZMA_RUN);
    if (result == LZMA_OK) {
        s.next_in = in.data() + 5;
        s.avail_in = in.size() - 5;
        while (s.avail_out > 0 && s.avail_in > 0 && result == LZMA_OK) result = lzma_code(&s, LZMA_RUN);
    }
    const size_t produced = out.size() - s.avail_out;
    lzma_end(&s);
    return produced;
}

std::optional<FlashFrameSize> ParseRect(std::span<const uint8_t> rect) {
    if (rect.empty()) return std::nullopt;
    const unsigned n = rect[0] >> 3;
    if (rect.size() < (5 + 4 * size_t(n) + 7) / 8) return std::nullopt;
    size_t bit = 5;
    auto read = [&] {
        uint32_t value = 0;
        for (unsigned i = 0; i < n; ++i, ++bit)
            value = (value << 1) | ((rect[bit / 8] >> (7 - bit % 8)) & 1u);
        return int64_t(value);
    };
    const int64_t x_min = read(), x_max = read(), y_min = read(), y_max = read();
    return FlashFrameSize{static_cast<int>((x_max - x_min) / 20), static_cast<int>((y_max - y_min) / 20)};
}
}  // namespace

bool IsFlashMovie(std::span<const uint8_t> movie) {
    return movie.size() >= 8 && (movie[0] == 'F' || movie[0] == 'C' || movie[0] == 'Z') && movie[1] == 'W' &&
           movie[2] == 'S';
}

std::optional<FlashFrameSize> ReadFlashFrameSize(std::span<const uint8_t> movie) {
    if (movie.size() < 9 || movie[1] != 'W' || movie[2] != 'S') return std::nullopt;
    RectBytes unpacked{};
    switch (movie[0]) {
        case 'F':
            return ParseRect(movie.subspan(8, std::min(movie.size() - 8, kMaxRectBytes)));
        case 'C':
            return ParseRect(std::span(unpacked.data(), InflateStart(movie.subspan(8), unpacked)));
        case 'Z':
            if (movie.size() < 12) return std::nullopt;
            return ParseRect(std::span(unpacked.data(), LzmaStart(movie.subspan(12), unpacked)));
        default:
            return std::nullopt;
    }
}

}  // namespace skenvara
