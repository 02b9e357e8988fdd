#pragma once
// Drawing for the effects that reveal an item in many small pieces (split, strip, diagonal, snake, spiral
// and roll). Every copy is given in item coordinates and cut to the item, to the source picture and to the
// window's drawable area, then written straight into the window surface: a blit call per one-pixel piece
// would cost more than the piece. The window's guard is taken at the first copy after a pause and held
// until the next pause, so that whoever shows the window sees whole steps and pays one lock per pause.
// Private to the effect families.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/painting/effects/effect_context.h"

namespace skenvara::effect_detail {

class PieceCanvas {
public:
    explicit PieceCanvas(EffectContext& ctx)
        : ctx_(ctx),
          width_(ctx.width),
          height_(ctx.height),
          window_(ctx.window.surface()),
          work_(ctx.work.surface()),
          work_origin_(ctx.work.GetViewportOrigin()) {
        const Point origin = ctx.window.GetViewportOrigin();
        item_x_ = int64_t{ctx.position.x} + origin.x;
        item_y_ = int64_t{ctx.position.y} + origin.y;
        const Rect clip = ctx.window.GetClipBox();
        drawable_ =
            Rect{clip.left + origin.x, clip.top + origin.y, clip.right + origin.x, clip.bottom + origin.y};
        // Where a copy of the new image in place can land: the item, cut to the window's drawable area
        // and to what the work surface holds.
        if (window_ != nullptr && work_ != nullptr) {
            const auto cut = [](int64_t lo, int64_t hi) {
                return static_cast<int>(std::clamp<int64_t>(lo, 0, hi));
            };
            const int64_t item_w = width_;
            const int64_t item_h = height_;
            const int64_t l = std::max<int64_t>({0, drawable_.left - item_x_, -int64_t{work_origin_.x}});
            const int64_t t = std::max<int64_t>({0, drawable_.top - item_y_, -int64_t{work_origin_.y}});
            const int64_t r = std::min<int64_t>(
                {item_w, drawable_.right - item_x_, int64_t{work_->width()} - work_origin_.x});
            const int64_t b = std::min<int64_t>(
                {item_h, drawable_.bottom - item_y_, int64_t{work_->height()} - work_origin_.y});
            if (l < r && t < b)
                inplace_ = Rect{cut(l, item_w), cut(t, item_h), cut(r, item_w), cut(b, item_h)};
            // Rows that may be written, and rows of the new image that may be read, when they differ.
            dest_top_ = cut(std::max<int64_t>(0, drawable_.top - item_y_), item_h);
            dest_bottom_ = cut(std::min<int64_t>(item_h, drawable_.bottom - item_y_), item_h);
            source_top_ = cut(-int64_t{work_origin_.y}, item_h);
            source_bottom_ = cut(int64_t{work_->height()} - work_origin_.y, item_h);
            // A column may be read wherever the work surface holds it, on the window or not.
            source_left_ = cut(-int64_t{work_origin_.x}, item_w);
            source_right_ = cut(int64_t{work_->width()} - work_origin_.x, item_w);
        }
    }
    ~PieceCanvas() { Flush(); }
    PieceCanvas(const PieceCanvas&) = delete;
    PieceCanvas& operator=(const PieceCanvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // What the window shows under the item now; parts off the window read as black.
    void TakeOldSnapshot() {
        Flush();
        std::optional<Surface> shot =
            ctx_.window.Capture(Rect::FromSize(ctx_.position.x, ctx_.position.y, width_, height_));
        if (shot) old_ = std::move(*shot);
    }

    // src (a, b) -> (c, d), w x h, in item coordinates.
    void CopyNew(int a, int b, int c, int d, int w, int h) {
        if (work_ != nullptr) Copy(*work_, work_origin_, a, b, c, d, w, h);
    }
    void CopyOld(int a, int b, int c, int d, int w, int h) { Copy(old_, Point{}, a, b, c, d, w, h); }
    void NewInPlace(int u, int v, int w, int h) { CopyNew(u, v, u, v, w, h); }
    void NewRow(int v) { NewInPlace(0, v, width_, 1); }
    void NewColumn(int u) { NewInPlace(u, 0, 1, height_); }
    void NewWhole() { NewInPlace(0, 0, width_, height_); }

    // A one-pixel span of a row of the new image, in place: the tight path for the effects that add a
    // pixel or two to many rows per step.
    void NewSpan(int u, int v, int n) {
        if (v < inplace_.top || v >= inplace_.bottom) return;
        const int left = std::max(u, inplace_.left);
        const int right = static_cast<int>(std::min<int64_t>(int64_t{u} + n, inplace_.right));
        if (left >= right) return;
        Lock();
        const int dst_x = static_cast<int>(item_x_ + left);
        const int dst_y = static_cast<int>(item_y_ + v);
        Pixel* dst = window_->row(dst_y) + dst_x;
        const Pixel* from = work_->row(v + work_origin_.y) + left + work_origin_.x;
        for (int x = 0; x < right - left; ++x) dst[x] = from[x];
        AddChanged(Rect{dst_x, dst_y, dst_x + right - left, dst_y + 1});
    }

    // Row `to` of the item gets, from row `from` of the new image, the pieces `band` columns wide at
    // columns first, first + step, first + 2 step ... (cut to the item): bands across the whole item are
    // then drawn a row at a time, not a narrow column at a time.
    void NewRowBands(int to, int from, int first, int band, int step) {
        if (to < dest_top_ || to >= dest_bottom_ || from < source_top_ || from >= source_bottom_ ||
            inplace_.left >= inplace_.right) {
            return;
        }
        Lock();
        Pixel* dst = window_->row(static_cast<int>(item_y_ + to)) + item_x_;
        const Pixel* src = work_->row(from + work_origin_.y) + work_origin_.x;
        for (int u = first; u < inplace_.right; u += step) {
            const int a = std::max(u, inplace_.left);
            const int b = std::min(u + band, inplace_.right);
            if (a < b) std::memcpy(dst + a, src + a, static_cast<size_t>(b - a) * sizeof(Pixel));
        }
        AddChanged(Rect{static_cast<int>(item_x_ + inplace_.left), static_cast<int>(item_y_ + to),
                        static_cast<int>(item_x_ + inplace_.right), static_cast<int>(item_y_ + to + 1)});
    }

    // Whole columns of the new image: column `to` of the item gets column `from`, in the order given (a
    // later pair wins over an earlier one with the same destination). Walks the rows once for all of
    // them, as a column at a time would touch every row once per column.
    struct ColumnPair {
        int to;
        int from;
    };
    void CopyNewColumns(const std::vector<ColumnPair>& pairs) {
        if (inplace_.IsEmpty()) return;
        // Runs of pairs whose destination and source each move by one column, cut to the item.
        runs_.clear();
        int right = inplace_.left;
        int left = inplace_.right;
        for (const ColumnPair& p : pairs) {
            if (p.to < inplace_.left || p.to >= inplace_.right || p.from < source_left_ ||
                p.from >= source_right_) {
                continue;
            }
            left = std::min(left, p.to);
            right = std::max(right, p.to + 1);
            if (!runs_.empty()) {
                ColumnRun& r = runs_.back();
                const int next_to = r.to + r.count * r.to_step;
                const int next_from = r.from + r.count * r.from_step;
                if (r.count == 1 && std::abs(p.to - r.to) == 1 && std::abs(p.from - r.from) == 1) {
                    r.to_step = p.to - r.to;
                    r.from_step = p.from - r.from;
                    ++r.count;
                    continue;
                }
                if (r.count > 1 && p.to == next_to && p.from == next_from) {
                    ++r.count;
                    continue;
                }
            }
            runs_.push_back(ColumnRun{p.to, p.from, 1, 1, 1});
        }
        if (runs_.empty()) return;
        // Each run's destinations are distinct, so a run may be walked from its other end: every run
        // then goes left to right along the destination row.
        for (ColumnRun& r : runs_) {
            if (r.to_step == -1) {
                r.to -= r.count - 1;
                r.from += (r.count - 1) * r.from_step;
                r.from_step = -r.from_step;
                r.to_step = 1;
            }
        }
        Lock();
        for (int v = inplace_.top; v < inplace_.bottom; ++v) {
            Pixel* dst = window_->row(static_cast<int>(item_y_ + v)) + item_x_;
            const Pixel* from = work_->row(v + work_origin_.y) + work_origin_.x;
            for (const ColumnRun& r : runs_) {
                if (r.count == 1) {
                    dst[r.to] = from[r.from];
                } else if (r.from_step == 1) {
                    std::memcpy(dst + r.to, from + r.from, static_cast<size_t>(r.count) * sizeof(Pixel));
                } else {
                    CopyReversed(dst + r.to, from + r.from, r.count);
                }
            }
        }
        AddChanged(Rect{static_cast<int>(item_x_ + left), static_cast<int>(item_y_ + inplace_.top),
                        static_cast<int>(item_x_ + right), static_cast<int>(item_y_ + inplace_.bottom)});
    }

    void Delay(uint32_t speed, uint32_t scale) {
        Flush();
        ctx_.pacer.Delay(speed, scale);
    }
    // The usual pause: Delay(speed, 1000).
    void Pause() { Delay(static_cast<uint32_t>(ctx_.speed), 1000); }

    // Ends the current batch of copies: the guards go and the window learns what changed.
    void Flush() {
        if (!locked_) return;
        locked_ = false;
        if (second_) second_->Unlock(second_ == ctx_.window.guard() ? changed_ : Rect{});
        if (first_) first_->Unlock(first_ == ctx_.window.guard() ? changed_ : Rect{});
        changed_ = Rect{};
    }

private:
    void Lock() {
        if (locked_) return;
        locked_ = true;
        // Two guards are taken in address order, as the device contexts do, so that no order can deadlock.
        first_ = ctx_.window.guard();
        second_ = ctx_.work.guard() == first_ ? nullptr : ctx_.work.guard();
        if (first_ == nullptr || (second_ != nullptr && std::less<SurfaceGuard*>()(second_, first_))) {
            std::swap(first_, second_);
        }
        if (first_) first_->Lock();
        if (second_) second_->Lock();
    }

    void Copy(const Surface& src, Point src_origin, int a, int b, int c, int d, int w, int h) {
        if (window_ == nullptr || w <= 0 || h <= 0) return;
        const int64_t dx = int64_t{c} - a;
        const int64_t dy = int64_t{d} - b;
        // Cut in item coordinates of the destination: the requested rectangle, the item, the source
        // (the item's own size, and what the source surface holds) and the window's drawable area.
        const int64_t left =
            std::max({int64_t{c}, int64_t{0}, dx, dx - src_origin.x, int64_t{drawable_.left} - item_x_});
        const int64_t top =
            std::max({int64_t{d}, int64_t{0}, dy, dy - src_origin.y, int64_t{drawable_.top} - item_y_});
        const int64_t right = std::min({int64_t{c} + w, int64_t{width_}, dx + width_,
                                        dx - src_origin.x + src.width(), int64_t{drawable_.right} - item_x_});
        const int64_t bottom =
            std::min({int64_t{d} + h, int64_t{height_}, dy + height_, dy - src_origin.y + src.height(),
                      int64_t{drawable_.bottom} - item_y_});
        if (left >= right || top >= bottom) return;
        Lock();
        const auto cols = static_cast<int>(right - left);
        const auto dst_x = static_cast<int>(item_x_ + left);
        const auto src_x = static_cast<int>(left - dx + src_origin.x);
        const ptrdiff_t d_stride = window_->stride();
        const ptrdiff_t s_stride = src.stride();
        Pixel* dst = window_->row(static_cast<int>(item_y_ + top)) + dst_x;
        const Pixel* from = src.row(static_cast<int>(top - dy + src_origin.y)) + src_x;
        const auto rows = static_cast<int>(bottom - top);
        if (cols == 1) {
            for (int y = 0; y < rows; ++y, dst += d_stride, from += s_stride) *dst = *from;
        } else if (cols == 8) {
            // A whole lane of the snake effects: a fixed-size copy the compiler does inline.
            for (int y = 0; y < rows; ++y, dst += d_stride, from += s_stride) {
                std::memcpy(dst, from, 8 * sizeof(Pixel));
            }
        } else if (cols < 8) {
            for (int y = 0; y < rows; ++y, dst += d_stride, from += s_stride) {
                for (int x = 0; x < cols; ++x) dst[x] = from[x];
            }
        } else {
            const size_t bytes = static_cast<size_t>(cols) * sizeof(Pixel);
            for (int y = 0; y < rows; ++y, dst += d_stride, from += s_stride) std::memcpy(dst, from, bytes);
        }
        AddChanged(
            Rect{dst_x, static_cast<int>(item_y_ + top), dst_x + cols, static_cast<int>(item_y_ + bottom)});
    }

    // d[i] = s[-i] for i < n, four pixels at a time.
    static void CopyReversed(Pixel* d, const Pixel* s, int n) {
        using Quad = Pixel __attribute__((vector_size(16)));
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            Quad q;
            std::memcpy(&q, s - i - 3, sizeof q);
#if defined(__clang__)
            q = __builtin_shufflevector(q, q, 3, 2, 1, 0);
#else
            q = __builtin_shuffle(q, Quad{3, 2, 1, 0});
#endif
            std::memcpy(d + i, &q, sizeof q);
        }
        for (; i < n; ++i) d[i] = s[-i];
    }

    void AddChanged(const Rect& piece) {
        changed_ = changed_.Union(piece);
    }

    EffectContext& ctx_;
    int width_;
    int height_;
    Surface* window_;
    const Surface* work_;
    Point work_origin_;
    Surface old_;
    int64_t item_x_ = 0;  // the item's top-left corner in window device coordinates
    int64_t item_y_ = 0;
    Rect drawable_;        // of the window, in device coordinates
    int source_left_ = 0;  // the item columns that the work surface holds
    int source_right_ = 0;
    int source_top_ = 0;  // the item rows that the work surface holds
    int source_bottom_ = 0;
    int dest_top_ = 0;  // the item rows that the window can show
    int dest_bottom_ = 0;
    Rect inplace_;  // in item coordinates; empty when nothing can be drawn
    bool locked_ = false;
    SurfaceGuard* first_ = nullptr;
    SurfaceGuard* second_ = nullptr;
    Rect changed_;
    struct ColumnRun {
        int to, from, count, to_step, from_step;
    };
    std::vector<ColumnRun> runs_;
};

}  // namespace skenvara::effect_detail
