// Cover, uncover, wipe and shift transitions (ids 21..48): the new image slides over the old picture,
// the old picture slides off the new image, a line sweeps the new image in, or the new image pushes the
// old picture out.
#include "engine/painting/effects/slide_effects.h"

#include "engine/painting/effects/box_slide_canvas.h"
#include "engine/painting/effects/effect_context.h"

namespace skenvara {
namespace {

using box_slide_detail::ItemCopier;

// Straight effects: one step per value of j, a pause after each.
void Straight(ItemCopier& canvas, int id) {
    const int w = canvas.width();
    const int h = canvas.height();
    switch (id) {
        case 21:
            for (int j = 0; j <= h; ++j, canvas.Delay()) canvas.New(0, h - j, 0, 0, w, j);
            return;
        case 22:
            for (int j = 0; j <= h; ++j, canvas.Delay()) canvas.New(0, 0, 0, h - j, w, j);
            return;
        case 23:
            for (int j = 0; j <= w; ++j, canvas.Delay()) canvas.New(0, 0, w - j, 0, j, h);
            return;
        case 24:
            for (int j = 0; j <= w; ++j, canvas.Delay()) canvas.New(w - j, 0, 0, 0, j, h);
            return;
        case 29:
            canvas.TakeOldPicture();
            for (int j = 1; j <= h; ++j, canvas.Delay()) {
                canvas.Old(0, 0, 0, j, w, h - j);
                canvas.NewInPlace(0, j - 1, w, 1);
            }
            return;
        case 30:
            canvas.TakeOldPicture();
            for (int j = 1; j <= h; ++j, canvas.Delay()) {
                canvas.Old(0, j, 0, 0, w, h - j);
                canvas.NewInPlace(0, h - j, w, 1);
            }
            return;
        case 31:
            canvas.TakeOldPicture();
            for (int j = 1; j <= w; ++j, canvas.Delay()) {
                canvas.Old(j, 0, 0, 0, w - j, h);
                canvas.NewInPlace(w - j, 0, 1, h);
            }
            return;
        case 32:
            canvas.TakeOldPicture();
            for (int j = 1; j <= w; ++j, canvas.Delay()) {
                canvas.Old(0, 0, j, 0, w - j, h);
                canvas.NewInPlace(j - 1, 0, 1, h);
            }
            return;
        case 37:
            for (int j = 0; j <= h - 1; ++j, canvas.Delay()) canvas.NewInPlace(0, j, w, 1);
            return;
        case 38:
            for (int j = h - 1; j >= 0; --j, canvas.Delay()) canvas.NewInPlace(0, j, w, 1);
            return;
        case 39:
            for (int j = w - 1; j >= 0; --j, canvas.Delay()) canvas.NewInPlace(j, 0, 1, h);
            return;
        case 40:
            for (int j = 0; j <= w - 1; ++j, canvas.Delay()) canvas.NewInPlace(j, 0, 1, h);
            return;
        case 41:
            canvas.TakeOldPicture();
            for (int j = 0; j <= h; ++j, canvas.Delay()) {
                canvas.New(0, h - j, 0, 0, w, j);
                canvas.Old(0, 0, 0, j, w, h - j);
            }
            return;
        case 42:
            canvas.TakeOldPicture();
            for (int j = 0; j <= h; ++j, canvas.Delay()) {
                canvas.New(0, 0, 0, h - j, w, j);
                canvas.Old(0, j, 0, 0, w, h - j);
            }
            return;
        case 43:
            canvas.TakeOldPicture();
            for (int j = 0; j <= w; ++j, canvas.Delay()) {
                canvas.New(0, 0, w - j, 0, j, h);
                canvas.Old(j, 0, 0, 0, w - j, h);
            }
            return;
        case 44:
            canvas.TakeOldPicture();
            for (int j = 0; j <= w; ++j, canvas.Delay()) {
                canvas.New(w - j, 0, 0, 0, j, h);
                canvas.Old(0, 0, j, 0, w - j, h);
            }
            return;
        default:
            return;
    }
}

// The two floating extents of the diagonal effects. The longer side advances by the exact ratio of the
// sides per step, the shorter by one pixel.
class DiagonalExtents {
public:
    DiagonalExtents(int w, int h, double fx, double fy)
        : fx(fx),
          fy(fy),
          w_(w),
          h_(h),
          xs_(h < w ? static_cast<double>(w) / h : 1.0),
          ys_(h < w ? 1.0 : static_cast<double>(h) / w) {}

    int dx() const { return static_cast<int>(fx); }
    int dy() const { return static_cast<int>(fy); }
    // Up adds the step until the value has passed its end; down subtracts it until it is negative.
    void UpX() {
        if (fx <= w_) fx += xs_;
    }
    void UpY() {
        if (fy <= h_) fy += ys_;
    }
    void DownX() {
        if (fx >= 0) fx -= xs_;
    }
    void DownY() {
        if (fy >= 0) fy -= ys_;
    }
    void UpXWithoutLimit() { fx += xs_; }
    double ys() const { return ys_; }

    double fx;
    double fy;

private:
    int w_;
    int h_;
    double xs_;
    double ys_;
};

// Draws one step of a diagonal effect with the current extents.
void DiagonalStep(ItemCopier& canvas, int id, int dx, int dy) {
    const int w = canvas.width();
    const int h = canvas.height();
    switch (id) {
        case 25:
            canvas.New(0, h - dy, dx, 0, w - dx, dy);
            break;
        case 26:
            canvas.New(0, 0, dx, dy, w - dx, h - dy);
            break;
        case 27:
            canvas.New(w - dx, h - dy, 0, 0, dx, dy);
            break;
        case 28:
            canvas.New(w - dx, 0, 0, dy, dx, h - dy);
            break;
        case 33:
            canvas.Old(dx, 0, 0, h - dy, w - dx, dy);
            canvas.NewInPlace(0, 0, w, h - dy);
            canvas.NewInPlace(w - dx, h - dy, dx, dy);
            break;
        case 34:
            canvas.Old(dx, h - dy, 0, 0, w - dx, dy);
            canvas.NewInPlace(w - dx, 0, dx, h);
            canvas.NewInPlace(0, dy, w - dx, h - dy);
            break;
        case 35:
            canvas.Old(0, 0, dx, dy, w - dx, h - dy);
            canvas.NewInPlace(0, 0, w, dy);
            canvas.NewInPlace(0, dy, dx, h - dy);
            break;
        case 36:
            canvas.Old(0, h - dy, dx, 0, w - dx, dy);
            canvas.NewInPlace(0, dy, w, h - dy);
            canvas.NewInPlace(0, 0, dx, dy);
            break;
        case 45:
            canvas.New(0, dy, w - dx, 0, dx, h - dy);
            canvas.Old(dx, 0, 0, 0, w - dx, h - dy);
            canvas.Old(w - dx, 0, w - dx, h - dy, dx, dy);
            canvas.Old(dx, 0, 0, h - dy, w - dx, dy);
            break;
        case 46:
            canvas.New(0, 0, w - dx, dy, dx, h - dy);
            canvas.Old(dx, h - dy, 0, 0, w - dx, dy);
            canvas.Old(dx, dy, 0, dy, w - dx, h - dy);
            canvas.Old(w - dx, h - dy, w - dx, 0, dx, dy);
            break;
        case 47:
            canvas.New(w - dx, h - dy, 0, 0, dx, dy);
            canvas.Old(0, 0, dx, dy, w - dx, h - dy);
            canvas.Old(0, 0, dx, 0, w - dx, dy);
            canvas.Old(0, 0, 0, dy, dx, h - dy);
            break;
        case 48:
            canvas.New(w - dx, 0, 0, h - dy, dx, dy);
            canvas.Old(0, dy, dx, 0, w - dx, h - dy);
            canvas.Old(0, dy, 0, 0, dx, h - dy);
            canvas.Old(0, h - dy, dx, h - dy, w - dx, dy);
            break;
        default:
            break;
    }
}

// Moves the extents after a step as the effect wants them and tells whether the effect ends.
bool DiagonalAdvance(DiagonalExtents& e, int id, int w, int h) {
    switch (id) {
        case 25:
            e.DownX();
            e.UpY();
            return e.fy > h && e.fx < 0;
        case 26:
            e.DownX();
            e.DownY();
            return e.fy < 0 && e.fx < 0;
        case 27:
        case 35:
        case 47:
            e.UpX();
            e.UpY();
            return e.fy > h && e.fx > w;
        case 28:
        case 33:
        case 34:
        case 36:
        case 45:
            e.UpX();
            e.DownY();
            return e.fy < 0 && e.fx >= w;
        case 46:
            e.UpXWithoutLimit();
            // A value that went negative while the other side still moves is pulled back to the edge
            // for one step, so that the end is tested on a fresh subtraction.
            if (e.fy < 0) {
                e.fy = 0;
                return false;
            }
            e.fy -= e.ys();
            return e.fy < 0 && e.fx >= w;
        case 48:
            e.UpX();
            e.UpY();
            return e.fy >= h && e.fx >= w;
        default:
            return true;
    }
}

void Diagonal(ItemCopier& canvas, int id) {
    const int w = canvas.width();
    const int h = canvas.height();
    const bool x_falls = id == 25 || id == 26;
    const bool y_falls = id == 26 || id == 28 || id == 33 || id == 34 || id == 36 || id == 45 || id == 46;
    DiagonalExtents extents(w, h, x_falls ? w : 0, y_falls ? h : 0);
    if (id >= 33 && id <= 48) canvas.TakeOldPicture();
    for (;;) {
        DiagonalStep(canvas, id, extents.dx(), extents.dy());
        if (DiagonalAdvance(extents, id, w, h)) break;
        canvas.Delay();
    }
    // 26 and 35 always end on a whole new image. 33, 34 and 36 can end one column short when the
    // falling side's rounding reaches below zero on the step that the rising side reaches its end, so
    // they end with the whole image as well.
    if (id != 26 && id != 35) canvas.NewAll();
}

}  // namespace

void RunSlideStraight(EffectContext& ctx) {
    if (ctx.width <= 0 || ctx.height <= 0) return;
    ItemCopier canvas(ctx);
    Straight(canvas, ctx.id);
}

void RunSlideDiagonal(EffectContext& ctx) {
    if (ctx.width <= 0 || ctx.height <= 0) return;
    ItemCopier canvas(ctx);
    Diagonal(canvas, ctx.id);
}

}  // namespace skenvara
