#include "engine/painting/transition_painter.h"

#include <algorithm>
#include <climits>

#include "engine/base/environment.h"
#include "engine/base/random_generator.h"
#include "engine/painting/effect_names.h"
#include "engine/painting/effects/effect_batch.h"

namespace skenvara {
namespace {

// A memory context's default brush.
constexpr ColorRef kDefaultBrush = 0xFFFFFF;

// Runs an effect flat out when the caller has no player to pace it: no pauses, never stopped, and a
// clock that moves only by the sleeps, so that the timed fades still show every frame once.
class UnpacedPacer : public EffectPacer {
public:
    void Delay(uint32_t, uint32_t) override {}
    bool StopRequested() const override { return false; }
    void SleepMs(int ms) override { now_ += static_cast<uint32_t>(std::max(ms, 0)); }
    uint32_t TickCount() const override { return now_; }

private:
    uint32_t now_ = 0;
};

int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// A side length from a caller's rectangle: never negative, never beyond what a surface can hold.
int Extent(int64_t from, int64_t to) {
    return static_cast<int>(std::clamp<int64_t>(to - from, 0, Surface::kMaxDimension));
}

}  // namespace

void CTransitionPainter::SetImage(const Rect* image_rect, std::optional<ColorRef> background, RasterOp rop,
                                  const Surface* icon, std::optional<ColorRef> icon_key) {
    image_rect_ = image_rect;
    background_ = background;
    rop_ = rop;
    icon_ = icon;
    icon_key_ = icon_key;
}

void CTransitionPainter::SetDCs(DeviceContext* work, DeviceContext* image) {
    work_ = work;
    image_ = image;
}

void CTransitionPainter::SetBitmap(const Surface* bitmap) {
    bitmap_ = bitmap;
}

int CTransitionPainter::Width() const {
    return image_rect_ ? Extent(image_rect_->left, image_rect_->right) : 0;
}

int CTransitionPainter::Height() const {
    return image_rect_ ? Extent(image_rect_->top, image_rect_->bottom) : 0;
}

ColorRef CTransitionPainter::Brush() const {
    return background_.value_or(kDefaultBrush);
}

void CTransitionPainter::DrawIconAt(int x, int y) {
    if (!icon_ || !image_) return;
    if (icon_key_)
        image_->TransparentBlt(x, y, icon_->width(), icon_->height(), *icon_, 0, 0, *icon_key_);
    else
        image_->BitBlt(x, y, icon_->width(), icon_->height(), *icon_, 0, 0, kSrcCopy);
}

void CTransitionPainter::DrawImage(int src_x, int src_y) {
    const int w = Width();
    const int h = Height();
    if (icon_ && image_) {
        image_->FillSolidRect(0, 0, w, h, Brush());
        DrawIconAt(0, 0);
    }
    if (!work_) return;
    if (!CoversItem(src_x, src_y)) work_->FillSolidRect(0, 0, w, h, Brush());
    if (image_) work_->BitBlt(0, 0, w, h, *image_, src_x, src_y, rop_);
}

bool CTransitionPainter::CoversItem(int src_x, int src_y) const {
    // A plain copy that covers the whole item hides the background: the composed item is the image's
    // own pixels (a moving picture composes every frame, so this saves whole passes).
    const Surface* source = image_ ? image_->surface() : nullptr;
    if (!source || icon_ || rop_ != kSrcCopy) return false;
    const Point origin = image_->GetViewportOrigin();
    const int64_t x = int64_t{src_x} + origin.x, y = int64_t{src_y} + origin.y;
    return x >= 0 && y >= 0 && x + Width() <= source->width() && y + Height() <= source->height();
}

void CTransitionPainter::DrawBackground() {
    if (effect_id_ == kEffectNone) {
        // BlitImage copies straight from the image when composing would only reproduce it.
        if (!CoversItem(0, 0)) DrawImage(0, 0);
        return;
    }
    if (effect_id_ != kEffectTile && effect_id_ != kEffectStretch) return;
    const int w = Width();
    const int h = Height();
    // An empty item has nothing to repeat or scale: the display gets the background alone (and a
    // zero width must never reach the tile count's division).
    const bool has_item = w > 0 && h > 0;

    if (effect_id_ == kEffectTile) {
        if (icon_ && image_) {
            image_->FillSolidRect(0, 0, display_.cx, display_.cy, Brush());
            if (has_item) {
                for (int i = 0; i <= display_.cx / w; ++i)
                    for (int j = 0; j <= display_.cy / h; ++j) DrawIconAt(i * w, j * h);
            }
        }
        if (!work_) return;
        work_->FillSolidRect(0, 0, display_.cx, display_.cy, Brush());
        if (!has_item || !image_) return;
        for (int i = 0; i <= display_.cx / w; ++i)
            for (int j = 0; j <= display_.cy / h; ++j) work_->BitBlt(i * w, j * h, w, h, *image_, 0, 0, rop_);
        return;
    }

    if (icon_ && image_) {
        image_->FillSolidRect(0, 0, w, h, Brush());
        DrawIconAt(0, 0);
    }
    if (!work_) return;
    work_->FillSolidRect(0, 0, display_.cx, display_.cy, Brush());
    if (has_item && image_) work_->StretchBlt(0, 0, display_.cx, display_.cy, *image_, 0, 0, w, h, kSrcCopy);
}

void CTransitionPainter::BlitImage(DeviceContext& window, const Rect* explicit_rect, const Point* position) {
    if (!work_) return;
    if (effect_id_ == kEffectTile || effect_id_ == kEffectStretch) {
        window.BitBlt(0, 0, display_.cx, display_.cy, *work_, 0, 0, kSrcCopy);
    } else if (effect_id_ == kEffectNone) {
        Point at;
        if (explicit_rect)
            at = Point{explicit_rect->left, explicit_rect->top};
        else if (position)
            at = *position;
        window.BitBlt(at.x, at.y, Width(), Height(), CoversItem(0, 0) ? *image_ : *work_, 0, 0, kSrcCopy);
    }
}

void CTransitionPainter::RunTransition(DeviceContext& window, EffectPacer* pacer, Point* position, int speed,
                                       int src_x, int src_y) {
    speed = ClampEffectSpeed(speed);
    DrawImage(src_x, src_y);
    const int w = Width();
    const int h = Height();

    Point at = position ? *position : Point{};
    if (src_x != 0) at.x = 0;
    if (src_y != 0) at.y = 0;
    if (position) *position = at;

    const EffectRow* effect = FindEffect(effect_id_);
    if (!effect || !effect->kernel) return;
    if (w <= 0 || h <= 0 || !work_) return;

    UnpacedPacer unpaced;
    EffectBatch batch(window, *work_, pacer ? *pacer : unpaced);
    EffectContext ctx{effect_id_, batch.window(), *work_,  bitmap_,      w, h, at,
                      speed,      display_,       Brush(), batch.pacer()};
    effect->kernel(ctx);
}

bool IsMultipleOf(int a, int b) {
    if (b == 0) return false;
    if (b == -1) return true;  // INT_MIN % -1 overflows
    return a % b == 0;
}

bool ClipImageToScreen(int left, int top, int right, int bottom, int x, int y, Rect* visible, Point* offset) {
    const Size display = Env().DisplayResolution();
    int64_t px = x, py = y;
    const int64_t ox = px < 0 ? -px : 0;
    const int64_t oy = py < 0 ? -py : 0;
    if (ox != 0) px = 0;
    if (oy != 0) py = 0;
    int64_t w = (int64_t{right} - left) - ox;
    if (display.cx < px + w) w = display.cx - px;
    int64_t h = (int64_t{bottom} - top) - oy;
    if (display.cy < py + h) h = display.cy - py;
    // Nothing on the screen: an empty rectangle at the corner, which callers skip.
    w = std::max<int64_t>(w, 0);
    h = std::max<int64_t>(h, 0);
    if (visible) *visible = Rect{ClampToInt(px), ClampToInt(py), ClampToInt(px + w), ClampToInt(py + h)};
    if (offset) *offset = Point{ClampToInt(ox), ClampToInt(oy)};
    return true;
}

int PickRandomEffectId(uint32_t tick, int millis) {
    const uint32_t seed = (tick << 16) | (static_cast<uint32_t>(millis) & 0xFFFFu);
    CRandomGenerator generator(static_cast<int>(seed));
    // 3..88 for the 88 effects: the draws cover 3..89, and a handful are out of 4..87. The bound only
    // guards against a generator that never leaves that band.
    generator.SetRange(3, kEffectCount);
    for (int tries = 0; tries < 100000; ++tries) {
        const int id = generator.Next();
        if (id >= kEffectFadeFromBlack && id <= kEffectLast) return id;
    }
    return kEffectFadeFromBlack;
}

}  // namespace skenvara
