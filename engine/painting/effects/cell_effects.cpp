// Effects that reveal the new image in cells, one-pixel bars or bands, in random or interleaved order:
// 5 "Dissolve", 6 "Squares", 11..20 blinds, random bars, alternate bands, checkerboards and zig-zags.
// Every copy goes from the work DC at item coordinates to the window at the item's position plus the
// same coordinates, cut to the item.
#include "engine/painting/effects/cell_effects.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/random_generator.h"
#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/piece_canvas.h"

namespace skenvara {

namespace {

// A list of count entries from which random picks remove one at a time, keeping the others in order.
// A counting tree finds the n-th remaining entry in log(count) steps: walking a list to it would cost
// seconds for the hundred thousand cells of a full-screen dissolve.
class RemainingEntries {
public:
    explicit RemainingEntries(size_t count) : tree_(count + 1), remaining_(count) {
        // Every entry present: node i counts the entries in (i - lowbit(i), i].
        for (size_t i = 1; i <= count; ++i) tree_[i] = i & (~i + 1);
        top_bit_ = 1;
        while (top_bit_ * 2 <= count) top_bit_ *= 2;
    }

    size_t size() const { return remaining_; }

    // Removes the remaining entry at position `index` (0-based, index < size()) and returns its number.
    size_t Take(size_t index) {
        size_t node = 0;
        for (size_t step = top_bit_; step != 0; step /= 2) {
            if (node + step < tree_.size() && tree_[node + step] <= index) {
                node += step;
                index -= tree_[node];
            }
        }
        for (size_t i = node + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
        --remaining_;
        return node;
    }

private:
    std::vector<size_t> tree_;
    size_t remaining_;
    size_t top_bit_ = 1;
};

// A random position among `count` remaining entries: the generator can draw one past the last, which
// counts as the first.
size_t PickIndex(CRandomGenerator& random, size_t count) {
    random.SetRange(0, static_cast<unsigned>(count - 1));
    const int draw = random.Next();
    return draw < 0 || static_cast<size_t>(draw) > count - 1 ? 0 : static_cast<size_t>(draw);
}

class CellPainter {
public:
    explicit CellPainter(EffectContext& ctx) : ctx_(ctx), w_(ctx.width), h_(ctx.height) {}

    int width() const { return w_; }
    int height() const { return h_; }

    // The w x h piece at item (su, sv) of the new image to item (du, dv) of the window, cut to the item.
    void Copy(int du, int dv, int su, int sv, int w, int h) {
        w = std::min(w, std::min(w_ - du, w_ - su));
        h = std::min(h, std::min(h_ - dv, h_ - sv));
        if (w <= 0 || h <= 0) return;
        ctx_.window.BitBlt(ctx_.position.x + du, ctx_.position.y + dv, w, h, ctx_.work, su, sv, kSrcCopy);
    }
    void Reveal(int u, int v, int w, int h) { Copy(u, v, u, v, w, h); }

    void Delay() { ctx_.pacer.Delay(static_cast<uint32_t>(ctx_.speed), 1000); }
    bool StopRequested() const { return ctx_.pacer.StopRequested(); }

private:
    EffectContext& ctx_;
    int w_;
    int h_;
};

int CeilDiv(int a, int b) {
    return (a + b - 1) / b;
}

// 5: 4 x 4 cells in random order, as fast as they can be drawn; a stop leaves the rest undrawn. The cells
// are drawn in kDissolveSteps batches, each under one hold of the window's guard and reported as one
// rectangle: a notice per cell (a hundred thousand at full screen) floods the window's changed region and
// its presenting, so that it shows nothing until the dissolve is over.
constexpr size_t kDissolveSteps = 64;

void Dissolve(EffectContext& ctx) {
    constexpr int kCell = 4;
    effect_detail::PieceCanvas canvas(ctx);
    std::vector<Point> keys;
    keys.reserve(static_cast<size_t>(CeilDiv(canvas.width(), kCell)) *
                 static_cast<size_t>(CeilDiv(canvas.height(), kCell)));
    for (int u = 0; u < canvas.width(); u += kCell) {
        for (int v = 0; v < canvas.height(); v += kCell) keys.push_back(Point{u, v});
    }
    const size_t per_step = std::max<size_t>(1, (keys.size() + kDissolveSteps - 1) / kDissolveSteps);
    CRandomGenerator random(0);
    RemainingEntries remaining(keys.size());
    for (size_t drawn = 1; remaining.size() > 0; ++drawn) {
        const Point cell = keys[remaining.Take(PickIndex(random, remaining.size()))];
        canvas.NewInPlace(cell.x, cell.y, kCell, kCell);
        // A batch ends before the poll, so that the window is free at that turn of the pacer.
        if (drawn % per_step == 0) canvas.Flush();
        if (ctx.pacer.StopRequested()) return;
    }
}

// 6, 13, 14: `count` pieces in random order, each drawn by `draw`, a pause after each.
template <typename Draw>
void RandomPieces(CellPainter& p, size_t count, Draw draw) {
    CRandomGenerator random(0);
    RemainingEntries remaining(count);
    while (remaining.size() > 0) {
        draw(remaining.Take(PickIndex(random, remaining.size())));
        p.Delay();
    }
}

// 11, 12: bands of 16 lines; pass k shows line k of every band.
void Blinds(CellPainter& p, bool rows) {
    const int length = rows ? p.height() : p.width();
    const int bands = length / 16 + 1;
    for (int k = 0; k < 16; ++k) {
        for (int b = 0; b < bands; ++b) {
            const int line = k + 16 * b;
            if (line < length) {
                if (rows) {
                    p.Reveal(0, line, p.width(), 1);
                } else {
                    p.Reveal(line, 0, 1, p.height());
                }
            }
            p.Delay();
        }
    }
}

// 15: bands of 8 rows that slide in, even bands from the left and odd bands from the right.
void AlternateBandsHorizontal(CellPainter& p) {
    const int length = p.width();
    const int across = p.height();
    for (int d = 0; d <= length; ++d) {
        for (int i = 0; i <= across / 8; ++i) {
            const int at = 8 * i;
            // Even bands show the far end of the image at the near edge, odd bands the reverse.
            const int from = i % 2 == 0 ? length - d : 0;
            const int to = i % 2 == 0 ? 0 : length - d;
            p.Copy(to, at, from, at, d, std::min(8, across - at));
        }
        p.Delay();
    }
}

// 16: bands of 8 columns that slide in, even bands down from the top and odd bands up from the bottom.
// Each step redraws the slid part of every band; it walks the rows once, each row holding a piece of
// every band, since a band at a time would walk the whole picture in 32-byte columns.
void AlternateBandsVertical(EffectContext& ctx) {
    effect_detail::PieceCanvas canvas(ctx);
    const int h = canvas.height();
    for (int d = 0; d <= h; ++d) {
        for (int y = 0; y < h; ++y) {
            if (y < d) canvas.NewRowBands(y, h - d + y, 0, 8, 16);
            if (y >= h - d) canvas.NewRowBands(y, y - (h - d), 8, 8, 16);
        }
        canvas.Pause();
    }
}

// 17..20: cells of 16 x 16 numbered so that neighbours alternate in parity; two passes of one-pixel
// lines.
void CheckerOrZigZag(CellPainter& p, int id) {
    constexpr int kCell = 16;
    int rows = CeilDiv(p.height(), kCell);
    int columns = CeilDiv(p.width(), kCell);
    if ((id == 18 ? rows : columns) % 2 == 0) {
        ++rows;
        ++columns;
    }
    const int cells = rows * columns;
    const int w = p.width();
    const int h = p.height();
    for (int pass = 0; pass < 2; ++pass) {
        const bool zigzag = id >= 19;
        for (int k = 0; k < kCell; k += zigzag ? 2 : 1) {
            for (int j = 0; j < cells; ++j) {
                if (!zigzag && j % 2 != pass) continue;
                const int r = id == 18 ? j % rows : j / columns;
                const int c = id == 18 ? j / rows : j % columns;
                const int u = kCell * c;
                const int v = kCell * r;
                const bool odd = (id == 20 ? r + c : r) % 2 == 1;
                const int e = zigzag ? (odd ? 1 - pass : pass) : 0;
                if (id == 17 || id == 19) {
                    const int column = u + k + e;
                    if (column < w && v < h) p.Reveal(column, v, 1, kCell);
                } else {
                    const int row = v + k + e;
                    if (u < w && row < h) p.Reveal(u, row, kCell, 1);
                }
                p.Delay();
            }
        }
    }
}

}  // namespace

void RunDissolve(EffectContext& ctx) {
    Dissolve(ctx);
}

void RunSquares(EffectContext& ctx) {
    CellPainter p(ctx);
    const int rows = CeilDiv(ctx.height, 8);
    const size_t count = static_cast<size_t>(CeilDiv(ctx.width, 8)) * static_cast<size_t>(rows);
    RandomPieces(p, count, [&](size_t k) {
        const auto cell = static_cast<int>(k);
        p.Reveal((cell / rows) * 8, (cell % rows) * 8, 8, 8);
    });
}

void RunBlinds(EffectContext& ctx) {
    CellPainter p(ctx);
    Blinds(p, ctx.id == 11);
}

void RunRandomBars(EffectContext& ctx) {
    CellPainter p(ctx);
    const int w = ctx.width;
    const int h = ctx.height;
    if (ctx.id == 13)
        RandomPieces(p, static_cast<size_t>(h),
                     [&](size_t row) { p.Reveal(0, static_cast<int>(row), w, 1); });
    else
        RandomPieces(p, static_cast<size_t>(w),
                     [&](size_t col) { p.Reveal(static_cast<int>(col), 0, 1, h); });
}

void RunAlternateBandsHorizontal(EffectContext& ctx) {
    CellPainter p(ctx);
    AlternateBandsHorizontal(p);
}

void RunAlternateBandsVertical(EffectContext& ctx) {
    AlternateBandsVertical(ctx);
}

void RunCheckerboardOrZigZag(EffectContext& ctx) {
    CellPainter p(ctx);
    CheckerOrZigZag(p, ctx.id);
}

}  // namespace skenvara
