// Snake, spiral and roll transitions (ids 67..76, 82..87): lanes of 8 pixels wiped or shifted in turn,
// rings of 8-pixel lanes spiralling inward, and a band that rolls the new image in like unrolling paper.
#include "engine/painting/effects/snake_effects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/piece_canvas.h"

namespace skenvara {
namespace {

using effect_detail::PieceCanvas;

constexpr int kLane = 8;

struct LaneEffect {
    bool columns;     // lanes are columns (else rows)
    bool from_far;    // lane 0 lies past the far edge and the lanes come back towards 0
    bool shift;       // the new lane pushes the old one out (else it is wiped in)
    int pause_every;  // a pause after each step whose counter is a multiple of this
};

// Step z of a shift lane at `at`: the first z lines of new, taken from the lane's far end, push the old
// lane along. Forward lanes run down or right, backward lanes up or left.
void ShiftStep(PieceCanvas& canvas, const LaneEffect& e, int at, bool forward, int z) {
    const int w = canvas.width();
    const int h = canvas.height();
    if (e.columns) {
        if (forward) {
            canvas.CopyNew(at, h - z, at, 0, kLane, z);
            canvas.CopyOld(at, 0, at, z, kLane, h - z);
        } else {
            canvas.CopyNew(at, 0, at, h - z, kLane, z);
            canvas.CopyOld(at, z, at, 0, kLane, h - z);
        }
    } else if (forward) {
        canvas.CopyNew(w - z, at, 0, at, z, kLane);
        canvas.CopyOld(0, at, z, at, w - z, kLane);
    } else {
        canvas.CopyNew(0, at, w - z, at, z, kLane);
        canvas.CopyOld(z, at, 0, at, w - z, kLane);
    }
}

void Lanes(PieceCanvas& canvas, const LaneEffect& e) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int across = e.columns ? w : h;  // the lanes lie side by side across this
    const int length = e.columns ? h : w;  // and run along this
    const int last_lane = e.from_far ? across / kLane + 1 : across / kLane;
    if (e.shift) canvas.TakeOldSnapshot();
    for (int n = 0; n <= last_lane; ++n) {
        const int at = e.from_far ? across - kLane * n : kLane * n;
        const bool forward = n % 2 == 0;
        for (int z = 0; z <= length; ++z) {
            const bool pause = z % e.pause_every == 0;
            if (e.shift) {
                // Each shift step redraws its whole lane, and the window stays locked from one pause to
                // the next, so only the last step before a pause (or the lane's end) can ever be seen:
                // the ones before it are left out.
                if (pause || z == length) ShiftStep(canvas, e, at, forward, z);
            } else {
                const int line = forward ? z : length - z;
                if (e.columns) {
                    canvas.NewInPlace(at, line, kLane, 1);
                } else {
                    canvas.NewInPlace(line, at, 1, kLane);
                }
            }
            if (pause) canvas.Pause();
        }
    }
}

// Pieces of one spiral lane, a pause after its first, third, fifth ... piece.
class SpiralLane {
public:
    explicit SpiralLane(PieceCanvas& canvas) : canvas_(canvas) {}
    void Piece(int u, int v, int w, int h) {
        canvas_.NewInPlace(u, v, w, h);
        if (count_++ % 2 == 0) canvas_.Pause();
    }

private:
    PieceCanvas& canvas_;
    int count_ = 0;
};

void Spiral(PieceCanvas& canvas, bool clockwise) {
    int l = 0;
    int t = 0;
    int r = canvas.width();
    int b = canvas.height();
    for (;;) {
        if (clockwise) {
            SpiralLane top(canvas);
            for (int u = l; u <= r - 1; ++u) top.Piece(u, t, 1, kLane);
            SpiralLane right(canvas);
            for (int v = t; v <= b; ++v) right.Piece(r - kLane, v, kLane, 1);
            SpiralLane bottom(canvas);
            for (int k = 0; k <= r - l; ++k) bottom.Piece(r - k, b - kLane, 1, kLane);
            SpiralLane left(canvas);
            for (int k = 0; k <= b - t; ++k) left.Piece(l, b - k, kLane, 1);
        } else {
            SpiralLane left(canvas);
            for (int v = t; v <= b; ++v) left.Piece(l, v, kLane, 1);
            SpiralLane bottom(canvas);
            for (int u = l; u <= r - 1; ++u) bottom.Piece(u, b - kLane, 1, kLane);
            SpiralLane right(canvas);
            for (int k = 0; k <= b - t; ++k) right.Piece(r - kLane, b - k, kLane, 1);
            SpiralLane top(canvas);
            for (int k = 0; k <= r - l; ++k) top.Piece(r - k, t, 1, kLane);
        }
        l += kLane;
        t += kLane;
        r -= kLane;
        b -= kLane;
        if (r - l < 0 || b - t < 0) return;
    }
}

struct RollEffect {
    bool columns;     // lines are columns (else rows)
    bool near;        // lines are drawn from the left or top
    bool far;         // and/or from the right or bottom (line c at L - c)
    int extra_end;    // the front runs 0 .. band + span + extra_end
    int count_every;  // 0: a long pause after every step; else a pause after every so many lines visited
};

void Roll(PieceCanvas& canvas, const RollEffect& e, int speed) {
    const int w = canvas.width();
    const int h = canvas.height();
    const int length = e.columns ? w : h;
    const bool two_sided = e.near && e.far;
    // An item under 10 lines long would get a band of no lines and keep its last line (or, rolled from
    // both sides, its middle line) old: the band is at least one line, which rolls nothing but ends on
    // the whole new image.
    const int band = std::max(1, static_cast<int>(length * 0.1));
    const int span = two_sided ? length / 2 : length;
    const int last_front = band + span + e.extra_end;
    const int mirror_limit = two_sided ? length / 2 + 1 : length;
    // Columns are gathered and drawn together, row by row, before each pause and at the end of each step.
    // Near and far columns are kept apart so that each side forms runs; the far side goes second, as
    // it is drawn second where the two meet in the middle.
    std::vector<PieceCanvas::ColumnPair> columns;
    std::vector<PieceCanvas::ColumnPair> far_columns;
    const auto flush = [&] {
        columns.insert(columns.end(), far_columns.begin(), far_columns.end());
        canvas.CopyNewColumns(columns);
        columns.clear();
        far_columns.clear();
    };
    const auto line = [&](int at, int from, bool far_side) {
        if (e.columns) {
            (far_side ? far_columns : columns).push_back({at, from});
        } else {
            canvas.CopyNew(0, from, 0, at, w, 1);
        }
    };
    const auto draw = [&](int c, int from) {
        if (e.near) line(c, from, false);
        if (e.far) line(length - c, length - from, true);
    };
    const auto long_base = static_cast<uint32_t>(((1100 - speed) / 1000 + 2) * 1000);
    int last_flat = 0;
    int64_t visited = 0;
    for (int front = 0; front <= last_front; ++front) {
        const int flat = std::max(front - band, 0);
        for (int c = last_flat; c <= front - 1; ++c) {
            if (c <= flat) {
                draw(c, c);
                last_flat = c;
            } else if (c < mirror_limit) {
                draw(c, flat + front - c);
            }
            if (e.count_every > 0 && ++visited % e.count_every == 0) {
                flush();
                canvas.Pause();
            }
        }
        flush();
        if (e.count_every == 0) canvas.Delay(static_cast<uint32_t>(speed), long_base);
    }
}

void RollIn(EffectContext& ctx, const RollEffect& e) {
    PieceCanvas canvas(ctx);
    Roll(canvas, e, ctx.speed);
}

}  // namespace

void RunSnakeLanes(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    const int kind = (ctx.id - 67) % 4;  // 0 left-to-right, 1 top-to-bottom, 2 right-to-left, 3 up
    Lanes(canvas, LaneEffect{kind % 2 == 0, kind >= 2, ctx.id >= 71, ctx.id == 73 ? 9 : 10});
}

void RunSnakeSpiral(EffectContext& ctx) {
    PieceCanvas canvas(ctx);
    Spiral(canvas, ctx.id == 75);
}

void RunRollRight(EffectContext& ctx) {
    RollIn(ctx, RollEffect{true, true, false, -1, 75});
}

void RunRollLeft(EffectContext& ctx) {
    RollIn(ctx, RollEffect{true, false, true, 0, 75});
}

void RunRollBottom(EffectContext& ctx) {
    RollIn(ctx, RollEffect{false, true, false, -1, 0});
}

void RunRollTop(EffectContext& ctx) {
    RollIn(ctx, RollEffect{false, false, true, 0, 0});
}

void RunRollHorizontal(EffectContext& ctx) {
    RollIn(ctx, RollEffect{true, true, true, 0, 50});
}

void RunRollVertical(EffectContext& ctx) {
    RollIn(ctx, RollEffect{false, true, true, 0, 0});
}

}  // namespace skenvara
