/*
 * Scales a source rectangle onto a destination rectangle and combines the result with a raster
 * operation. MapAxis maps each axis on its own: it clips to the clip rectangle and keeps only
 * destination pixels whose centre sample lies on the source surface. Those two maps fix the
 * changed rectangle. Nearest mode gathers one source row into a line buffer and blits it. Smooth
 * mode builds integer weight tables per axis with SmoothTaps, filters each needed source row
 * horizontally once, then sums those rows vertically with Sum before each row is blitted.
 */
#include "platform/canvas/stretch.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/canvas/row_ops.h"

namespace skenvara::canvas_detail {

namespace {

// Source offset under the centre of destination offset i when n_dst pixels show n_src.
int64_t CentreSample(int64_t i, int64_t n_dst, int64_t n_src) {
    // Computes the floor of (i + 0.5) * n_src / n_dst in 128 bits, so that (2i + 1) * n_src cannot
    // overflow. With n_dst 4 and n_src 2 the offsets are 0, 0, 1, 1; with n_dst 2 and n_src 5 they
    // are 1 and 3.
    return static_cast<int64_t>((static_cast<__int128>(2 * i + 1) * n_src) /
                                (2 * static_cast<__int128>(n_dst)));
}

// One axis of the mapping: for destination coordinates [first, first + count) the source coordinate
// under each centre, narrowed to the run whose sources lie inside [0, src_size).
struct AxisMap {
    int first = 0;
    std::vector<int> source;
};

std::optional<AxisMap> MapAxis(int64_t clip_lo, int64_t clip_hi, int64_t dst_pos, int64_t dst_len,
                               int64_t src_pos, int64_t src_len, int src_size) {
    const int64_t lo = std::max(clip_lo, dst_pos);
    const int64_t hi = std::min(clip_hi, dst_pos + dst_len);
    AxisMap map;
    for (int64_t c = lo; c < hi; ++c) {
        const int64_t s = src_pos + CentreSample(c - dst_pos, dst_len, src_len);
        if (s < 0 || s >= src_size) {
            if (!map.source.empty()) break;  // the mapping only grows: nothing valid follows
            continue;
        }
        // first is the first destination coordinate that samples inside the surface, so the
        // leading pixels that were skipped are left alone.
        if (map.source.empty()) map.first = static_cast<int>(c);
        map.source.push_back(static_cast<int>(s));
    }
    if (map.source.empty()) return std::nullopt;
    return map;
}

// Smooth filtering weights for one axis: destination pixel j reads taps [start[j], start[j + 1]).
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

struct Taps {
    std::vector<int> start;
    std::vector<int> index;
    std::vector<int> weight;
};

// Uses the same geometry as CentreSample, in doubles. Taps past the surface are cut or clamped, so
// every index lies in [0, src_size).
Taps SmoothTaps(int first, size_t count, int64_t dst_pos, int64_t dst_len, int64_t src_pos, int64_t src_len,
                int src_size) {
    Taps taps;
    taps.start.reserve(count + 1);
    const double scale = static_cast<double>(src_len) / static_cast<double>(dst_len);
    std::vector<double> raw;
    for (size_t j = 0; j < count; ++j) {
        const double i = static_cast<double>(first + static_cast<int64_t>(j) - dst_pos);
        const size_t begin = taps.index.size();
        taps.start.push_back(static_cast<int>(begin));
        raw.clear();
        if (src_len >= dst_len) {
            // Shrinking: the source span this pixel covers, cut to the surface.
            const double a = std::max(0.0, static_cast<double>(src_pos) + i * scale);
            const double b =
                std::min(static_cast<double>(src_size), static_cast<double>(src_pos) + (i + 1) * scale);
            // Example: 3 source pixels onto 2 gives a scale of 1.5. Pixel 0 covers [0, 1.5), so it
            // gets taps 0 and 1 with covers 1 and 0.5, which become weights 10923 and 5461.
            for (auto p = static_cast<int64_t>(std::floor(a)); p < b; ++p) {
                const double cover =
                    std::min(b, static_cast<double>(p + 1)) - std::max(a, static_cast<double>(p));
                if (cover <= 0) continue;
                taps.index.push_back(static_cast<int>(p));
                raw.push_back(cover);
            }
        } else {
            // Growing: linear between the two source centres around this pixel's centre.
            const double c = static_cast<double>(src_pos) + (i + 0.5) * scale - 0.5;
            const double p0 = std::floor(c);
            const double f = c - p0;
            const auto clamp = [&](double p) { return static_cast<int>(std::clamp(p, 0.0, src_size - 1.0)); };
            const int i0 = clamp(p0);
            const int i1 = clamp(p0 + 1);
            // Past an edge both clamped indices coincide: destination 0 in that example has c =
            // -0.25 and reads only pixel 0. f == 0 means the centre lands exactly on a source
            // pixel.
            if (i0 == i1 || f == 0) {
                taps.index.push_back(i0);
                raw.push_back(1);
            } else {
                taps.index.push_back(i0);
                raw.push_back(1 - f);
                taps.index.push_back(i1);
                raw.push_back(f);
            }
        }
        if (raw.empty()) {  // a sliver of a pixel at the very edge: use the pixel under the centre
            const int64_t s =
                src_pos + CentreSample(first + static_cast<int64_t>(j) - dst_pos, dst_len, src_len);
            taps.index.push_back(static_cast<int>(std::clamp<int64_t>(s, 0, src_size - 1)));
            raw.push_back(1);
        }
        // Integer weights that sum to exactly one, so flat areas stay flat.
        double total = 0;
        for (double r : raw) total += r;
        int sum = 0;
        size_t biggest = 0;
        for (size_t k = 0; k < raw.size(); ++k) {
            const int w = static_cast<int>(std::lround(raw[k] / total * kWeightOne));
            taps.weight.push_back(w);
            sum += w;
            if (raw[k] > raw[biggest]) biggest = k;
        }
        // The rounding remainder goes to the largest tap, the first one on a tie. Three equal
        // thirds round to 5461 each and sum to 16383, so the first tap gets the missing 1.
        taps.weight[begin + biggest] += kWeightOne - sum;
    }
    // A closing sentinel, so that start[j + 1] also bounds the taps of the last pixel.
    taps.start.push_back(static_cast<int>(taps.index.size()));
    return taps;
}

// Channel sums of weighted pixels, rounded back to a pixel.
struct Sum {
    // Starting at half a unit makes the shift in Get round to nearest. The weights sum to
    // kWeightOne, so a channel sum stays below 2^22.
    uint32_t r = kWeightOne / 2;
    uint32_t g = kWeightOne / 2;
    uint32_t b = kWeightOne / 2;

    void Add(Pixel p, uint32_t w) {
        r += w * PixelRed(p);
        g += w * PixelGreen(p);
        b += w * PixelBlue(p);
    }
    Pixel Get() const {
        return MakePixel(static_cast<uint8_t>(std::min<uint32_t>(r >> kWeightBits, 255)),
                         static_cast<uint8_t>(std::min<uint32_t>(g >> kWeightBits, 255)),
                         static_cast<uint8_t>(std::min<uint32_t>(b >> kWeightBits, 255)));
    }
};

}  // namespace

Rect StretchPixels(Surface& dst, const Rect& clip, int64_t x, int64_t y, int64_t w, int64_t h,
                   const Surface& src_in, int64_t sx, int64_t sy, int64_t sw, int64_t sh, RasterOp rop,
                   StretchMode mode) {
    // An empty size, clip or source leaves the destination untouched and returns an empty
    // rectangle.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || clip.IsEmpty() || src_in.empty()) return {};
    const auto xs = MapAxis(clip.left, clip.right, x, w, sx, sw, src_in.width());
    if (!xs) return {};
    const auto ys = MapAxis(clip.top, clip.bottom, y, h, sy, sh, src_in.height());
    if (!ys) return {};

    // Reading and writing the same pixels: read from a copy.
    std::optional<Surface> copy;
    // When both surfaces share one pixel block, reads come from an owned copy, so rows already
    // written are not read back as source.
    if (src_in.data() == dst.data()) copy.emplace(src_in);
    const Surface& src = copy ? *copy : src_in;

    const auto n = static_cast<int>(xs->source.size());
    const auto rows = ys->source.size();
    std::vector<Pixel> line(static_cast<size_t>(n));
    // Exactly the destination pixels covered by the two axis maps; nothing outside this rectangle
    // is written.
    const Rect changed{xs->first, ys->first, xs->first + n, ys->first + static_cast<int>(rows)};

    if (mode == StretchMode::Nearest) {
        int last_source_row = -1;
        for (size_t j = 0; j < rows; ++j) {
            const int sr = ys->source[j];
            // When the image grows vertically, neighbouring rows map to the same source row, so
            // the gathered line is reused instead of rebuilt.
            if (sr != last_source_row) {
                const Pixel* s = src.row(sr);
                for (int i = 0; i < n; ++i) line[i] = s[xs->source[i]];
                last_source_row = sr;
            }
            BlitRow(dst.row(ys->first + static_cast<int>(j)) + xs->first, line.data(), n, rop);
        }
        return changed;
    }

    const Taps tx = SmoothTaps(xs->first, xs->source.size(), x, w, sx, sw, src.width());
    const Taps ty = SmoothTaps(ys->first, rows, y, h, sy, sh, src.height());
    // Filter the source rows that the vertical taps reach across, once each.
    const int row_lo = *std::min_element(ty.index.begin(), ty.index.end());
    const int row_hi = *std::max_element(ty.index.begin(), ty.index.end());
    // For each source row in [row_lo, row_hi], holds its n horizontally filtered pixels, stored
    // one row after another.
    std::vector<Pixel> across(static_cast<size_t>(row_hi - row_lo + 1) * static_cast<size_t>(n));
    for (int r = row_lo; r <= row_hi; ++r) {
        const Pixel* s = src.row(r);
        Pixel* out = across.data() + static_cast<size_t>(r - row_lo) * n;
        for (int i = 0; i < n; ++i) {
            Sum sum;
            for (int k = tx.start[i]; k < tx.start[i + 1]; ++k) {
                sum.Add(s[tx.index[k]], static_cast<uint32_t>(tx.weight[k]));
            }
            out[i] = sum.Get();
        }
    }
    std::vector<Sum> sums(static_cast<size_t>(n));
    for (size_t j = 0; j < rows; ++j) {
        std::fill(sums.begin(), sums.end(), Sum{});
        for (int k = ty.start[j]; k < ty.start[j + 1]; ++k) {
            const Pixel* r = across.data() + static_cast<size_t>(ty.index[k] - row_lo) * n;
            const auto weight = static_cast<uint32_t>(ty.weight[k]);
            for (int i = 0; i < n; ++i) sums[i].Add(r[i], weight);
        }
        for (int i = 0; i < n; ++i) line[i] = sums[i].Get();
        BlitRow(dst.row(ys->first + static_cast<int>(j)) + xs->first, line.data(), n, rop);
    }
    return changed;
}

}  // namespace skenvara::canvas_detail
