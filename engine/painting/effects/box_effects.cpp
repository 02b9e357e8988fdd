// Box, cross and grid transitions (ids 7..10, 77..81): rings, quadrants, crossing row fills and a grid
// of 40 x 40 cells that reveal the new image.
#include "engine/painting/effects/box_effects.h"

#include <algorithm>
#include <cstdint>

#include "engine/painting/effects/box_slide_canvas.h"
#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/piece_canvas.h"

namespace skenvara {
namespace {

using box_slide_detail::ItemCopier;

constexpr int kCell = 40;
constexpr int kHalfCell = kCell / 2;

// One-pixel rings from the outside in.
void BoxIn(ItemCopier& canvas) {
    const int w = canvas.width();
    const int h = canvas.height();
    for (int k = 0;; ++k) {
        canvas.NewInPlace(k, k, w - 2 * k, 1);
        if (k >= 1) canvas.NewInPlace(k, h - k, w - 2 * k, 1);
        canvas.NewInPlace(k, k, 1, h - 2 * k);
        if (k >= 1) canvas.NewInPlace(w - k, k, 1, h - 2 * k + 1);
        if (h - 2 * k < 1 || w - 2 * k < 1) return;
        canvas.Delay();
    }
}

// One-pixel rings from the centre out; the side that reaches its edges first waits for the other.
void BoxOut(ItemCopier& canvas) {
    const int w = canvas.width();
    const int h = canvas.height();
    int a = w / 2;
    int b = h / 2;
    int right = w - w / 2;
    for (;;) {
        canvas.NewInPlace(a, b, right - a, 1);
        if (b > 0) canvas.NewInPlace(a, h - b, right - a, 1);
        canvas.NewInPlace(a, b, 1, h - 2 * b);
        if (a > 0) canvas.NewInPlace(right, b, 1, std::min(h - 2 * b + 1, h - b));
        if (a == 0 && b == 0) return;
        canvas.Delay();
        if (a > 0) {
            --a;
            ++right;
        }
        if (b > 0) --b;
    }
}

// Per-step growth of the two cross extents: the longer side by the whole ratio of the sides.
struct CrossSteps {
    double x;
    double y;
};

CrossSteps CrossStepsFor(int w, int h) {
    if (h < w) return {static_cast<double>(w / h), 1.0};
    return {1.0, static_cast<double>(h / w)};
}

void CrossIn(ItemCopier& canvas) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int cx = w / 2;
    const int cy = h / 2;
    const CrossSteps step = CrossStepsFor(w, h);
    double fx = 0;
    double fy = 0;
    for (;;) {
        const int dx = static_cast<int>(fx);
        const int dy = static_cast<int>(fy);
        canvas.New(cx - dx, cy - dy, 0, 0, dx, dy);
        canvas.New(cx, cy - dy, 2 * cx - dx, 0, dx, dy);
        canvas.New(cx - dx, cy, 0, h - dy, dx, dy);
        canvas.New(cx, cy, w - dx, h - dy, dx, dy);
        if (dx == cx && dy == cy) {
            canvas.NewAll();
            return;
        }
        canvas.Delay();
        // An extent may overshoot its limit for one step before it is pulled back to it.
        fx = dx < cx ? fx + step.x : cx;
        fy = dy < cy ? fy + step.y : cy;
    }
}

// The old picture's quadrants move apart and the new image shows in the cross they open.
void CrossOut(ItemCopier& canvas) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int cx = w / 2;
    const int cy = h / 2;
    const int wr = w - cx;
    const int hb = h - cy;
    const CrossSteps step = CrossStepsFor(w, h);
    canvas.TakeOldPicture();
    double fx = 0;
    double fy = 0;
    for (;;) {
        const int dx = static_cast<int>(fx);
        const int dy = static_cast<int>(fy);
        canvas.Old(cx, dy, cx + dx, 0, cx - dx, cy - dy);
        canvas.New(wr, cy - dy, cx, cy - dy, cx, dy);
        canvas.New(cx, 0, cx, 0, dx, cy - dy);

        canvas.Old(dx, dy, 0, 0, cx - dx, cy - dy);
        canvas.New(cx - dx, 0, cx - dx, 0, dx, cy);
        canvas.New(0, cy - dy, 0, cy - dy, cx - dx, dy);

        canvas.Old(dx, hb, 0, cy + dy, cx - dx, cy - dy);
        canvas.New(0, hb, 0, cy, cx, dy);
        canvas.New(cx - dx, hb + dy, cx - dx, cy + dy, dx, cy - dy);

        canvas.Old(wr, cy, cx + dx, cy + dy, cx - dx, cy - dy);
        canvas.New(wr, hb, cx, cy, cx, dy);
        canvas.New(wr, hb + dy, cx, cy + dy, dx, cy - dy);
        if (dx == cx && dy == cy) break;
        canvas.Delay();
        fx = std::min(fx + step.x, static_cast<double>(cx));
        fy = std::min(fy + step.y, static_cast<double>(cy));
    }
    // With an odd side the right or bottom halves are one pixel wider than the quadrants moved above, and
    // the last step leaves that column or row (and a shifted copy beside it) wrong: end on the new image.
    canvas.NewAll();
}

// Rows fill from opposite ends at slopes that steepen step by step.
void Crossed(ItemCopier& canvas, bool from_left) {
    const int w = canvas.width();
    const int h = canvas.height();
    for (int s = 0; s <= w; ++s) {
        const double ratio = static_cast<double>(s) / h;
        for (int z = 0; z <= h; ++z) {
            const int n = s == w ? w / 2 : static_cast<int>(z * ratio);
            const int head_row = from_left ? z : h - z;
            const int tail_row = from_left ? h - z : z;
            canvas.NewInPlace(0, head_row, n, 1);
            canvas.NewInPlace(w - n, tail_row, n, 1);
        }
        canvas.Delay();
    }
    if (w % 2 == 1 && h % 2 == 1) canvas.NewInPlace(w / 2 - 1, h / 2 - 5, 3, 11);
    // The last pass gives each row w / 2 pixels from either end; an odd width leaves the middle column
    // to chance, so it is drawn as well.
    if (w % 2 == 1) canvas.NewInPlace(w / 2, 0, 1, h);
}

struct Grid {
    int rows;
    int columns;
};

Grid GridFor(int w, int h) {
    Grid grid{(h + kCell - 1) / kCell, (w + kCell - 1) / kCell};
    if (grid.columns % 2 == 0) {
        ++grid.rows;
        ++grid.columns;
    }
    return grid;
}

// Calls draw(left, top) for the top-left corner of every cell, row by row.
template <typename Draw>
void ForEachCell(const Grid& grid, Draw draw) {
    for (int j = 0; j < grid.rows * grid.columns; ++j)
        draw(kCell * (j % grid.columns), kCell * (j / grid.columns));
}

void BoxPause(ItemCopier& canvas, int speed) {
    for (int i = 0; i < 5; ++i) canvas.Pause(2 * static_cast<uint32_t>(speed), 3000);
}

void BoxedGrow(ItemCopier& canvas, int speed) {
    const Grid grid = GridFor(canvas.width(), canvas.height());
    for (int t = 0; t <= kHalfCell; ++t) {
        ForEachCell(grid, [&](int left, int top) {
            canvas.NewInPlace(left + kHalfCell - t, top + kHalfCell - t, 2 * t, 2 * t);
        });
        BoxPause(canvas, speed);
    }
}

void BoxedShrink(ItemCopier& canvas, int speed) {
    const Grid grid = GridFor(canvas.width(), canvas.height());
    for (int t = kHalfCell; t >= 0; --t) {
        ForEachCell(grid, [&](int left, int top) {
            const int u = left + kHalfCell - t;
            const int v = top + kHalfCell - t;
            canvas.NewInPlace(u, v, 2 * t, 1);
            canvas.NewInPlace(u, v + 2 * t, 2 * t, 1);
            canvas.NewInPlace(u, v, 1, 2 * t);
            canvas.NewInPlace(u + 2 * t, v, 1, 2 * t + 1);
        });
        BoxPause(canvas, speed);
    }
}

// Each step draws every cell's triangle whole, a span a row: thousands of short spans a step, so they go
// through the piece canvas, which takes the window once a step rather than once a span.
void Triangle(effect_detail::PieceCanvas& canvas) {
    const Grid grid = GridFor(canvas.width(), canvas.height());
    for (int n = 0; n <= 2 * kCell; ++n) {
        ForEachCell(grid, [&](int left, int top) {
            for (int k = 0; k < n; ++k)
                canvas.NewSpan(left, top + std::min(k, kCell), std::min(kCell, n - k));
        });
        for (int i = 0; i < 3; ++i) canvas.Pause();
    }
}

// The effect `draw` on an item that has pixels, through a canvas of the kind it draws with.
template <typename Canvas = ItemCopier, typename Draw>
void OnItem(EffectContext& ctx, Draw draw) {
    if (ctx.width <= 0 || ctx.height <= 0) return;
    Canvas canvas(ctx);
    draw(canvas);
}

}  // namespace

void RunBoxIn(EffectContext& ctx) {
    OnItem(ctx, BoxIn);
}

void RunBoxOut(EffectContext& ctx) {
    OnItem(ctx, BoxOut);
}

void RunCrossIn(EffectContext& ctx) {
    OnItem(ctx, CrossIn);
}

void RunCrossOut(EffectContext& ctx) {
    OnItem(ctx, CrossOut);
}

void RunCrossed(EffectContext& ctx) {
    OnItem(ctx, [&](ItemCopier& canvas) { Crossed(canvas, ctx.id == 77); });
}

void RunBoxedGrow(EffectContext& ctx) {
    OnItem(ctx, [&](ItemCopier& canvas) { BoxedGrow(canvas, ctx.speed); });
}

void RunBoxedShrink(EffectContext& ctx) {
    OnItem(ctx, [&](ItemCopier& canvas) { BoxedShrink(canvas, ctx.speed); });
}

void RunTriangle(EffectContext& ctx) {
    OnItem<effect_detail::PieceCanvas>(ctx, Triangle);
}

}  // namespace skenvara
