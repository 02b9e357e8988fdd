#pragma once
// Puts one Image/Text item on the window: without a transition (None, Tile, Stretch), or through one of
// the transition effects 4..87. The caller prepares two memory contexts (the item's bitmap in the image
// context, and a work context as large as the item, or as the display for Tile and Stretch) and hands
// them over with the item's rectangle; the painter composes the visible part of the item into the work
// context, and every effect copies from there to the window.
//
// Nothing here is owned: contexts, surfaces and the rectangle belong to the caller and must outlive the
// calls that use them.
#include <cstdint>
#include <optional>

#include "engine/painting/effects/effect_context.h"
#include "platform/canvas/device_context.h"

namespace skenvara {

// The effect speed range the effects are paced for: 100 slowest, 1000 fastest (no pauses).
constexpr int kMinEffectSpeed = 100;
constexpr int kMaxEffectSpeed = 1000;

// Values from a project file or a downloaded script can lie anywhere; the fades divide by a period
// derived from the speed and the pauses subtract it from their scale, so only 100..1000 is safe.
constexpr int ClampEffectSpeed(int speed) {
    return speed < kMinEffectSpeed ? kMinEffectSpeed : speed > kMaxEffectSpeed ? kMaxEffectSpeed : speed;
}

class CTransitionPainter {
public:
    // `display`: the size of the screen the item appears on (what Tile and Stretch fill, and what the
    // effects are told).
    CTransitionPainter(int effect_id, Size display) : effect_id_(effect_id), display_(display) {}
    virtual ~CTransitionPainter() = default;
    CTransitionPainter(const CTransitionPainter&) = delete;
    CTransitionPainter& operator=(const CTransitionPainter&) = delete;

    int effect_id() const { return effect_id_; }

    // image_rect: the visible part of the item; only its width and height matter to the composing and
    // the effects, and its left/top to BlitImage with an explicit rectangle. background: the brush the
    // item is laid on; without one the contexts' default (white) is used. rop: how the item is combined
    // onto the background. icon: set when the item is an icon; its pixels are drawn into the image
    // context at 0,0 (those of `icon_key`, when given, are left transparent).
    void SetImage(const Rect* image_rect, std::optional<ColorRef> background, RasterOp rop,
                  const Surface* icon = nullptr, std::optional<ColorRef> icon_key = std::nullopt);
    void SetDCs(DeviceContext* work, DeviceContext* image);
    // The item's whole bitmap, read by the two fades that work on it (ids 4 and 65).
    void SetBitmap(const Surface* bitmap);

    // Composes the item into the work context: background, then W x H from (src_x, src_y) of the image
    // context at 0,0. Parts of the source outside the image surface keep the background.
    void DrawImage(int src_x, int src_y);
    // Draws None, Tile or Stretch into the work context, over the display size; other ids do nothing.
    void DrawBackground();
    // Puts what DrawBackground made on the window: Tile and Stretch as the whole display at 0,0, None as
    // W x H at explicit_rect's corner when given, else at `position`.
    void BlitImage(DeviceContext& window, const Rect* explicit_rect, const Point* position);

    // Composes the item from (src_x, src_y) and runs the effect on the window. `position` is the item's
    // requested top-left corner; for an item clipped at the left or top screen edge (a non-zero source
    // offset) it is moved to that edge, in place. speed is clamped to 100..1000. Ids outside 4..87 and an
    // empty item return after composing. Without a pacer the effect runs without pauses.
    void RunTransition(DeviceContext& window, EffectPacer* pacer, Point* position, int speed, int src_x,
                       int src_y);

private:
    int Width() const;
    int Height() const;
    ColorRef Brush() const;
    void DrawIconAt(int x, int y);
    bool CoversItem(int src_x, int src_y) const;

    const int effect_id_;
    const Size display_;
    DeviceContext* work_ = nullptr;
    DeviceContext* image_ = nullptr;
    const Rect* image_rect_ = nullptr;
    std::optional<ColorRef> background_;
    RasterOp rop_ = kSrcCopy;
    const Surface* icon_ = nullptr;
    std::optional<ColorRef> icon_key_;
    const Surface* bitmap_ = nullptr;
};

// True when a divided by b leaves no remainder; false for b == 0.
bool IsMultipleOf(int a, int b);

// Cuts the item rectangle (left, top, right, bottom), placed with its corner at (x, y), to the display:
// `visible` gets the on-screen rectangle in window coordinates (empty when nothing is on the screen) and
// `offset` the position of its first pixel inside the item. Always returns true.
bool ClipImageToScreen(int left, int top, int right, int bottom, int x, int y, Rect* visible, Point* offset);

// The random effect's pick: an id in 4..87 drawn from a generator seeded with the tick count and the
// milliseconds of the wall clock.
int PickRandomEffectId(uint32_t tick, int millis);

}  // namespace skenvara
