#pragma once
// The copies a box, cross, grid, cover, uncover, wipe or shift step makes, in the item's own coordinates
// (0,0 is the item's top-left corner on the window). Every copy is cut to the item rectangle on both
// sides: steps of several of these effects reach past the item's edges (extents that overshoot, lines one
// past the last row, cells beyond the image), and those parts must neither read outside the new image nor
// draw outside the item. Private to box_effects.cpp and slide_effects.cpp.
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/painting/effects/effect_context.h"
#include "platform/canvas/geometry.h"
#include "platform/canvas/surface.h"

namespace skenvara::box_slide_detail {

class ItemCopier {
public:
    explicit ItemCopier(EffectContext& ctx) : ctx_(ctx), item_(Rect{0, 0, ctx.width, ctx.height}) {}

    int width() const { return item_.right; }
    int height() const { return item_.bottom; }

    // Keeps what the window shows over the item, for the effects that move the old picture. When the
    // snapshot cannot be made the old-picture copies draw nothing.
    void TakeOldPicture() {
        std::optional<Surface> old =
            ctx_.window.Capture(Rect::FromSize(ctx_.position.x, ctx_.position.y, width(), height()));
        old_ = old ? std::move(*old) : Surface();
    }

    // new (a, b) -> (c, d), w x h.
    void New(int a, int b, int c, int d, int w, int h) {
        const Rect dest = Clip(a, b, c, d, w, h, item_);
        if (dest.IsEmpty()) return;
        ctx_.window.BitBlt(ctx_.position.x + dest.left, ctx_.position.y + dest.top, dest.Width(),
                           dest.Height(), ctx_.work, dest.left - (c - a), dest.top - (d - b), kSrcCopy);
    }
    void NewInPlace(int u, int v, int w, int h) { New(u, v, u, v, w, h); }
    void NewAll() { NewInPlace(0, 0, width(), height()); }

    // old (a, b) -> (c, d), w x h.
    void Old(int a, int b, int c, int d, int w, int h) {
        const Rect dest = Clip(a, b, c, d, w, h, item_.Intersect(old_.bounds()));
        if (dest.IsEmpty()) return;
        ctx_.window.BitBlt(ctx_.position.x + dest.left, ctx_.position.y + dest.top, dest.Width(),
                           dest.Height(), old_, dest.left - (c - a), dest.top - (d - b), kSrcCopy);
    }

    // The pause between two steps of most effects, and any other.
    void Delay() { Pause(static_cast<uint32_t>(ctx_.speed), 1000); }
    void Pause(uint32_t speed, uint32_t scale) { ctx_.pacer.Delay(speed, scale); }

private:
    // The part of the destination rectangle that lies inside the item and whose source lies inside
    // `source` (in item coordinates), as a destination rectangle.
    Rect Clip(int a, int b, int c, int d, int w, int h, const Rect& source) const {
        if (w <= 0 || h <= 0) return Rect{};
        return Rect::FromSize(c, d, w, h).Intersect(item_).Intersect(source.Offset(c - a, d - b));
    }

    EffectContext& ctx_;
    Rect item_;
    Surface old_;
};

}  // namespace skenvara::box_slide_detail
