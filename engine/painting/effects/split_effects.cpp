// Split, split scroll, strip and diagonal transitions (ids 49..64): the new image opens from the middle
// or the edges, scrolls in from the middle, shows in staggered strips of 8 rows, or along a diagonal.
#include "engine/painting/effects/split_effects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/piece_canvas.h"

namespace skenvara {
namespace {

using effect_detail::PieceCanvas;

void SplitHorizontalIn(PieceCanvas& canvas) {
    const int h = canvas.height();
    for (int k = 0;; ++k) {
        if (k < h) canvas.NewRow(k);
        if (k >= 1) canvas.NewRow(h - k);
        canvas.Pause();
        if (h < 2 * k + 2) return;
    }
}

void SplitHorizontalOut(PieceCanvas& canvas) {
    const int h = canvas.height();
    const int c = h / 2;
    for (int k = 0;; ++k) {
        if (k <= c) canvas.NewRow(c - k);
        if (c + k < h) canvas.NewRow(c + k);
        canvas.Pause();
        if (h < 2 * k + 2) return;
    }
}

void SplitVerticalIn(PieceCanvas& canvas) {
    const int w = canvas.width();
    for (int k = 0;; ++k) {
        if (k <= w / 2) canvas.NewColumn(k);
        if (k >= 1) canvas.NewColumn(w - k);
        canvas.Pause();
        if (w < 2 * k + 2) return;
    }
}

void SplitVerticalOut(PieceCanvas& canvas) {
    const int w = canvas.width();
    const int c = w / 2;
    for (int k = 0;; ++k) {
        if (k >= 1) canvas.NewColumn(c - k);
        if (k < c) canvas.NewColumn(c + k);
        canvas.Pause();
        if (w < 2 * k + 2) break;
    }
    canvas.NewWhole();
}

// The halves either side of the middle scroll in from the two outer edges.
void SplitScrollIn(PieceCanvas& canvas, bool rows) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int c = (rows ? h : w) / 2;
    for (int k = 0; k <= c + 1; ++k) {
        if (rows) {
            canvas.CopyNew(0, c - k, 0, 0, w, k);
            canvas.CopyNew(0, c, 0, h - k, w, k);
        } else {
            canvas.CopyNew(c - k, 0, 0, 0, k, h);
            canvas.CopyNew(c, 0, w - k, 0, k, h);
        }
        canvas.Pause();
    }
    canvas.NewWhole();
}

// The old picture parts at the middle and its halves scroll out, while the new image opens one line on
// either side of the middle per step.
void SplitScrollOut(PieceCanvas& canvas, bool rows) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int length = rows ? h : w;
    const int a = length / 2 + 1;
    canvas.TakeOldSnapshot();
    for (int k = 0; k <= a; ++k) {
        const int n = length < 2 * a ? length - k - a : a - k;
        if (rows) {
            canvas.CopyOld(0, k, 0, 0, w, a - k);
            canvas.NewRow(a - k);
            // Past the far edge the copy falls outside the item and draws nothing.
            if (k + a <= h) {
                canvas.CopyOld(0, a, 0, k + a, w, n);
                canvas.NewRow(k + h / 2);
            }
        } else {
            canvas.CopyOld(k, 0, 0, 0, a - k, h);
            canvas.NewColumn(a - k);
            if (k + a <= w) {
                canvas.CopyOld(a, 0, k + a, 0, n, h);
                canvas.NewColumn(w / 2 + k);
            }
        }
        canvas.Pause();
    }
}

// Bands of 8 rows, each starting 8 steps after the one before it, fill from one edge. A band's strip
// only ever grows by one column, and every copy is of the new image in place, so each step draws just
// that column: the window shows the same picture after every step as with the whole strip redrawn.
void Strips(PieceCanvas& canvas, bool upward, bool from_right) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int bands = h / 8 + 1;
    // Upward, the leading band lies just below the item (at 8 x bands) and is never drawn.
    const int count = upward ? bands + 1 : bands;
    for (int t = 0;; ++t) {
        for (int i = 0; i < count; ++i) {
            const int strip = t - 8 * i;
            if (strip < 1 || strip > w) continue;
            const int v = upward ? 8 * (bands - i) : 8 * i;
            const int column = from_right ? w - strip : strip - 1;
            canvas.NewInPlace(column, v, 1, std::min(8, h - v));
        }
        if (8 * bands + w < t) return;
        canvas.Pause();
    }
}

// Two triangles grow from opposite corners and meet on a diagonal. The pieces of a row only grow, and
// all are new image in place, so each step draws what the row gains since the step before.
void DiagonalIn(PieceCanvas& canvas, bool top_left) {
    const int w = canvas.width();
    const int h = canvas.height();
    const double ratio = static_cast<double>(w) / h;
    std::vector<int> drawn(static_cast<size_t>(h) + 1, 0);
    for (int s = 0; s <= h; ++s) {
        for (int i = 0; i <= s && i <= h; ++i) {
            const int n = static_cast<int>((s - i) * ratio);
            int& before = drawn[static_cast<size_t>(i)];
            if (n <= before) continue;
            const int gain = n - before;
            // The row from the bottom gets its first pixels (top-left) or its last (bottom-left); the
            // row from the top the other end.
            if (top_left) {
                canvas.NewSpan(before, h - 1 - i, gain);
                canvas.NewSpan(w - n, i, gain);
            } else {
                canvas.NewSpan(w - n, h - 1 - i, gain);
                canvas.NewSpan(before, i, gain);
            }
            before = n;
        }
        canvas.Pause();
    }
    canvas.NewWhole();
}

// A band centred on a diagonal widens by one pixel a step, on alternate sides, until it covers the
// item. The band of a row only grows, so each step draws the pixels it gains: the start moves left when
// the width becomes even, the end right when it becomes odd. Pauses are half length on every 15th step.
void DiagonalOut(PieceCanvas& canvas, int speed, bool top_left) {
    const int w = canvas.width();
    const int h = canvas.height();
    const double ratio = static_cast<double>(w) / h;
    // No snapshot of the old picture: nothing here would read it.
    const double reach = top_left ? h * ratio : (h + 1) * ratio;
    const auto band_end = [w](int start, int s) { return std::min(start + s, w); };
    for (int s = 0;; ++s) {
        if (s > 0) {
            for (int j = top_left ? 0 : 1; j < (top_left ? h : h + 1); ++j) {
                const int centre = static_cast<int>(j * ratio);
                const int row = top_left ? j : h - j;
                const int start = centre - s / 2;
                const int start_before = centre - (s - 1) / 2;
                const int end = band_end(start, s);
                const int end_before = band_end(start_before, s - 1);
                if (start < start_before) canvas.NewSpan(start, row, start_before - start);
                if (end_before < end) canvas.NewSpan(end_before, row, end - end_before);
            }
        }
        if (s % 15 == 0) canvas.Delay(static_cast<uint32_t>(speed / 2), 1000);
        if (!(reach - s / 2 > 0 || w >= s)) return;
    }
}

}  // namespace

void RunSplitHorizontalIn(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    SplitHorizontalIn(canvas);
}

void RunSplitHorizontalOut(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    SplitHorizontalOut(canvas);
}

void RunSplitVerticalIn(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    SplitVerticalIn(canvas);
}

void RunSplitVerticalOut(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    SplitVerticalOut(canvas);
}

void RunSplitScrollIn(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    SplitScrollIn(canvas, ctx.id == 53);
}

void RunSplitScrollOut(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    SplitScrollOut(canvas, ctx.id == 54);
}

void RunStrips(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    Strips(canvas, ctx.id == 58 || ctx.id == 60, ctx.id == 57 || ctx.id == 58);
}

void RunDiagonalSplitIn(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    DiagonalIn(canvas, ctx.id == 61);
}

void RunDiagonalSplitOut(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    DiagonalOut(canvas, ctx.speed, ctx.id == 62);
}

}  // namespace skenvara
