/*
 * Resizes by computing a tap per destination column and per destination row once. Each destination
 * row is then built from at most two source rows: they are resampled horizontally into 16-bit
 * buffers and blended vertically down to 8 bits. Consecutive rows reuse buffered source rows. An
 * 8-bit source with a palette is first expanded to 24-bit colour and resized as three channels.
 * Each result is then mapped back to the nearest palette entry through a cached search. The public
 * overloads check the target, copy when the size is unchanged, and pick the path; the second also
 * allocates the image and sets its palette.
 */
#include "platform/imaging/image_resize.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace skenvara {
namespace {

// Where destination pixel d samples the source: the pair of source pixels and the weight of the second
// (0..256), with pixel centres aligned and the edges clamped.
struct Tap {
    uint32_t first;
    uint32_t second;
    uint32_t weight;
};

// `pos` is the source position of destination centre d, in 1/256 pixel. Example, src 4 to dst 2:
// d=0 gives 1*4*256/4-128 = 128, so pixels 0 and 1 at weight 128. d=1 gives 640, so pixels 2 and 3
// at weight 128. `step` turns a pixel index into a byte offset within a row; it is 1 for rows.
std::vector<Tap> MakeTaps(int src, int dst, uint32_t step) {
    std::vector<Tap> taps(static_cast<size_t>(dst));
    const int64_t last = int64_t(src - 1) * 256;
    for (int d = 0; d < dst; ++d) {
        int64_t pos = (int64_t(2 * d + 1) * src * 256) / (int64_t(2) * dst) - 128;
        // When enlarging, the outer centres fall outside the source. Example, src 2 to dst 4, d=0:
        // 64-128 = -64. Clamping pins this to the edge pixel with weight 0.
        pos = std::clamp<int64_t>(pos, 0, last);
        uint32_t i0 = uint32_t(pos >> 8);
        // At the last source pixel the second tap repeats the first, so reads never pass the row
        // end.
        uint32_t i1 = std::min<uint32_t>(i0 + 1, uint32_t(src - 1));
        taps[size_t(d)] = {i0 * step, i1 * step, uint32_t(pos & 255)};
    }
    return taps;
}

// One source row resampled horizontally, kept at 16 bits (value x 256).
template <int C>
void Horizontal(const uint8_t* __restrict src, const Tap* __restrict taps, int width,
                uint16_t* __restrict out) {
    for (int x = 0; x < width; ++x, out += C) {
        const uint8_t* a = src + taps[x].first;
        const uint8_t* b = src + taps[x].second;
        const uint32_t w = taps[x].weight, v = 256 - w;
        // Since v+w = 256, the largest value is 255*256 = 65280, which fits in 16 bits.
        for (int c = 0; c < C; ++c) out[c] = uint16_t(a[c] * v + b[c] * w);
    }
}

void Vertical(const uint16_t* __restrict top, const uint16_t* __restrict bottom, uint32_t weight,
              size_t count, uint8_t* __restrict out) {
    const uint32_t keep = 256 - weight;
    // Both weights are out of 256 and the inputs are value x 256, so the sum is the value x 65536.
    // It fits in 32 bits. Adding 32768 before the shift rounds to nearest.
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t((top[i] * keep + bottom[i] * weight + 32768) >> 16);
}

template <int C>
ImagingStatus Resize(const PixelView& src, uint8_t* dst, int dst_width, int dst_height, size_t dst_stride,
                     const std::vector<Tap>& xs, const std::vector<Tap>& ys, const CancelCheck& cancel) {
    const size_t row = size_t(dst_width) * C;
    // Two slots are enough, because each destination row needs two source rows and neighbouring
    // destination rows usually share them.
    std::vector<uint16_t> buffers[2] = {std::vector<uint16_t>(row), std::vector<uint16_t>(row)};
    int held[2] = {-1, -1};
    // Returns the resampled source row, computing it into the slot that does not hold `keep`.
    auto fetch = [&](int y, int keep) -> const uint16_t* {
        for (int s = 0; s < 2; ++s)
            if (held[s] == y) return buffers[s].data();
        // The slot holding the other row of the pair is never overwritten, so fetching `bottom`
        // cannot evict `top`. When y0 equals y1 at a clamped edge, the second fetch hits the
        // cache.
        int slot = held[0] == keep ? 1 : 0;
        Horizontal<C>(src.Row(y), xs.data(), dst_width, buffers[slot].data());
        held[slot] = y;
        return buffers[slot].data();
    };
    for (int y = 0; y < dst_height; ++y) {
        // Checked once per destination row, so a cancelled resize leaves the rows above written.
        if (auto status = CheckCancel(cancel, "resize"); !status) return status;
        const Tap& t = ys[size_t(y)];
        const int y0 = int(t.first), y1 = int(t.second);
        const uint16_t* top = fetch(y0, y1);
        const uint16_t* bottom = fetch(y1, y0);
        Vertical(top, bottom, t.weight, row, dst + size_t(y) * dst_stride);
    }
    return {};
}

// Maps colours to the nearest palette entry (squared distance, lowest index on ties), remembering recent
// answers in a small direct-mapped table.
class NearestEntry {
public:
    NearestEntry(const PaletteEntry* palette, int count) : palette_(palette), count_(count) {
        // No 24-bit colour key has its top byte set, so kEmpty never matches a real lookup.
        for (Slot& s : cache_) s.key = kEmpty;
    }

    uint8_t Find(uint8_t b, uint8_t g, uint8_t r) {
        const uint32_t key = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
        // Multiplicative hashing keeps the top kBits bits, giving 4096 slots. A colour that
        // collides simply replaces the slot's earlier answer.
        Slot& slot = cache_[(key * 2654435761u) >> (32 - kBits)];
        if (slot.key == key) return slot.index;
        int best = 0;
        int best_distance = 1 << 30;
        for (int i = 0; i < count_; ++i) {
            int db = int(palette_[i].blue) - b, dg = int(palette_[i].green) - g,
                dr = int(palette_[i].red) - r;
            int distance = db * db + dg * dg + dr * dr;
            // Strict less-than keeps the lowest index among equal distances; an exact match ends
            // the scan early.
            if (distance < best_distance) best_distance = distance, best = i;
            if (distance == 0) break;
        }
        slot = {key, uint8_t(best)};
        return uint8_t(best);
    }

private:
    static constexpr int kBits = 12;
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    struct Slot {
        uint32_t key;
        uint8_t index;
    };
    const PaletteEntry* palette_;
    int count_;
    Slot cache_[1 << kBits];
};

ImagingStatus ResizePaletted(const PixelView& src, uint8_t* dst, int dst_width, int dst_height,
                             size_t dst_stride, const std::vector<Tap>& xs, const std::vector<Tap>& ys,
                             const CancelCheck& cancel) {
    // Colours are interpolated at 24 bits, so `xs` steps three bytes a pixel.
    std::vector<uint8_t> wide, resized;
    try {
        // The whole source is expanded to three bytes per pixel, so memory grows with width x
        // height x 3. Allocation failure becomes OutOfMemory.
        wide.resize(size_t(src.width) * size_t(src.height) * 3);
        resized.resize(size_t(dst_width) * size_t(dst_height) * 3);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "resize: out of memory");
    }
    for (int y = 0; y < src.height; ++y) {
        if (auto status = CheckCancel(cancel, "resize"); !status) return status;
        const uint8_t* s = src.Row(y);
        uint8_t* d = wide.data() + size_t(y) * size_t(src.width) * 3;
        for (int x = 0; x < src.width; ++x, d += 3) {
            const PaletteEntry& e = src.palette[s[x]];
            d[0] = e.blue, d[1] = e.green, d[2] = e.red;
        }
    }
    const PixelView wide_view{wide.data(), src.width, src.height, 24, size_t(src.width) * 3, nullptr, 0};
    if (auto status = Resize<3>(wide_view, resized.data(), dst_width, dst_height, size_t(dst_width) * 3, xs,
                                ys, cancel);
        !status)
        return status;
    // The 4096-slot cache is put on the heap rather than the stack. A palette_size of 0 is
    // searched as 256 entries.
    auto nearest = std::make_unique<NearestEntry>(src.palette, src.palette_size > 0 ? src.palette_size : 256);
    for (int y = 0; y < dst_height; ++y) {
        if (auto status = CheckCancel(cancel, "resize"); !status) return status;
        const uint8_t* s = resized.data() + size_t(y) * size_t(dst_width) * 3;
        uint8_t* d = dst + size_t(y) * dst_stride;
        for (int x = 0; x < dst_width; ++x, s += 3) d[x] = nearest->Find(s[0], s[1], s[2]);
    }
    return {};
}

}  // namespace

ImagingStatus ResizeBilinear(const PixelView& src, uint8_t* dst, int dst_width, int dst_height,
                             size_t dst_stride, const CancelCheck& cancel) {
    if (auto status = CheckView(src, "resize"); !status) return status;
    const int channels = src.bits / 8;
    if (dst == nullptr || dst_width <= 0 || dst_height <= 0 || dst_width > kMaxImageSide ||
        dst_height > kMaxImageSide || dst_stride < size_t(dst_width) * size_t(channels))
        return ImagingFail(
            ImagingError::InvalidArgument,
            "resize: bad target of " + std::to_string(dst_width) + "x" + std::to_string(dst_height));
    // With aligned centres and equal sizes, every tap lands exactly on a pixel (d=3 gives
    // 7*256/2-128 = 768, pixel 3, weight 0). A row copy gives the same result, and paletted
    // indices stay untouched.
    if (dst_width == src.width && dst_height == src.height) {
        for (int y = 0; y < dst_height; ++y)
            std::memcpy(dst + size_t(y) * dst_stride, src.Row(y), size_t(dst_width) * size_t(channels));
        return {};
    }
    try {
        const bool paletted = channels == 1 && src.palette != nullptr;
        // Paletted columns step three bytes, because they index the expanded 24-bit buffer, not
        // the 8-bit source.
        const std::vector<Tap> xs = MakeTaps(src.width, dst_width, paletted ? 3 : uint32_t(channels));
        const std::vector<Tap> ys = MakeTaps(src.height, dst_height, 1);
        if (channels == 3) return Resize<3>(src, dst, dst_width, dst_height, dst_stride, xs, ys, cancel);
        if (paletted) return ResizePaletted(src, dst, dst_width, dst_height, dst_stride, xs, ys, cancel);
        // An 8-bit source without a palette is interpolated directly as grey levels.
        return Resize<1>(src, dst, dst_width, dst_height, dst_stride, xs, ys, cancel);
    } catch (const std::bad_alloc&) {
        return ImagingFail(ImagingError::OutOfMemory, "resize: out of memory");
    }
}

ImagingStatus ResizeBilinear(const PixelView& src, int dst_width, int dst_height, PixelImage& out,
                             const CancelCheck& cancel) {
    // Reset first, so any failure below leaves an empty image.
    out = PixelImage{};
    if (auto status = CheckView(src, "resize"); !status) return status;
    if (dst_width <= 0 || dst_height <= 0 || dst_width > kMaxImageSide || dst_height > kMaxImageSide)
        return ImagingFail(
            ImagingError::InvalidArgument,
            "resize: bad target of " + std::to_string(dst_width) + "x" + std::to_string(dst_height));
    PixelImage image;
    if (auto status = AllocatePixels(image, dst_width, dst_height, src.bits); !status) return status;
    if (auto status = ResizeBilinear(src, image.pixels.data(), dst_width, dst_height, image.Stride(), cancel);
        !status)
        return status;
    if (src.bits == 8) {
        if (src.palette) {
            // Copies the whole 256-entry table but keeps the source's count of used entries.
            std::copy_n(src.palette, 256, image.palette.begin());
            image.palette_size = src.palette_size;
        } else {
            // Matches the grey-level interpolation used for 8-bit sources without a palette.
            image.palette = GreyPalette();
            image.palette_size = 256;
        }
    }
    out = std::move(image);
    return {};
}

}  // namespace skenvara
