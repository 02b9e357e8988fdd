// The fades: 4 "Fade From Black" and 65 "Fade To Black" scale the item's bitmap by a level that follows
// the wall clock; 66 "Fade From Background" moves what the window shows one step a frame toward the new
// image. All three change every pixel of the item on every frame, so they write the window's rows
// directly (under its guard) with the vector loops of fade_rows.h; a frame of 1920 x 1080 costs about
// what a memcpy of it costs that way, where a call per pixel would cost hundreds of times more.
#include "engine/painting/effects/fade_effects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/painting/effects/effect_context.h"
#include "engine/painting/effects/fade_rows.h"

namespace skenvara {

namespace {

constexpr int kLevels = 256;

// Holds the guards of the window (written) and of the surface read with it for one frame, in address
// order as the device contexts take them, and tells the window what changed.
class FrameAccess {
public:
    FrameAccess(SurfaceGuard* window, SurfaceGuard* source)
        : window_(window), source_(source == window ? nullptr : source) {
        first_ = window_;
        second_ = source_;
        if (first_ == nullptr || (second_ != nullptr && std::less<SurfaceGuard*>()(second_, first_))) {
            std::swap(first_, second_);
        }
        if (first_) first_->Lock();
        if (second_) second_->Lock();
    }
    ~FrameAccess() {
        Release(second_);
        Release(first_);
    }
    FrameAccess(const FrameAccess&) = delete;
    FrameAccess& operator=(const FrameAccess&) = delete;

    void Changed(const Rect& rect) { changed_ = rect; }

private:
    void Release(SurfaceGuard* guard) {
        if (guard) guard->Unlock(guard == window_ ? changed_ : Rect{});
    }

    SurfaceGuard* window_;
    SurfaceGuard* source_;
    SurfaceGuard* first_;
    SurfaceGuard* second_;
    Rect changed_;
};

// The part of a width x height block at logical (x, y) that the window may draw on, in device coordinates
// of its surface; empty when none.
Rect DrawableDeviceRect(const DeviceContext& window, int x, int y, int width, int height) {
    const Rect clip = window.GetClipBox();  // logical, already cut to the surface
    const int64_t left = std::max<int64_t>(x, clip.left);
    const int64_t top = std::max<int64_t>(y, clip.top);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, clip.right);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, clip.bottom);
    if (left >= right || top >= bottom) return Rect{};
    const Point origin = window.GetViewportOrigin();
    return Rect{static_cast<int>(left + origin.x), static_cast<int>(top + origin.y),
                static_cast<int>(right + origin.x), static_cast<int>(bottom + origin.y)};
}

// The largest difference of any byte of a and b.
int ByteDistance(Pixel a, Pixel b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFFu);
        const int db = static_cast<int>((b >> shift) & 0xFFu);
        most = std::max(most, da > db ? da - db : db - da);
    }
    return most;
}

void ShowNewImage(EffectContext& ctx) {
    ctx.window.BitBlt(ctx.position.x, ctx.position.y, ctx.width, ctx.height, ctx.work, 0, 0, kSrcCopy);
}

// Ids 4 and 65: 256 levels, frame f shown at start + f x T ms; a late frame is skipped rather than
// slowing the fade. A stop ends the fade at once with its last picture, so that the player is not held
// for the seconds a slow fade lasts.
void RunTimedFade(EffectContext& ctx, bool to_black) {
    const int period = std::max(1, (to_black ? 12 : 11) - ctx.speed / 100);
    const Surface* source = ctx.bitmap;
    Surface* window = ctx.window.surface();
    if (source != nullptr && !source->empty() && window != nullptr) {
        // The frame is the bitmap at the item's position, kept inside the item's rectangle.
        const Rect area =
            DrawableDeviceRect(ctx.window, ctx.position.x, ctx.position.y,
                               std::min(source->width(), ctx.width), std::min(source->height(), ctx.height));
        const Point origin = ctx.window.GetViewportOrigin();
        const auto source_x = static_cast<int>(int64_t{area.left} - origin.x - ctx.position.x);
        const auto source_y = static_cast<int>(int64_t{area.top} - origin.y - ctx.position.y);
        EffectPacer& pacer = ctx.pacer;
        const fade_rows::Kernels& rows = fade_rows::Best();
        const uint32_t start = pacer.TickCount();
        int frame = 0;
        int shown = -1;  // the level on the window now
        while (frame < kLevels && !pacer.StopRequested()) {
            const int level = to_black ? kLevels - 1 - frame : frame;
            if (level != shown && !area.IsEmpty()) {
                FrameAccess access(ctx.window.guard(), nullptr);
                for (int y = area.top; y < area.bottom; ++y) {
                    rows.scale(window->row(y) + area.left, source->row(source_y + y - area.top) + source_x,
                               area.Width(), static_cast<unsigned>(level));
                }
                access.Changed(area);
                shown = level;
            }
            const uint32_t elapsed = pacer.TickCount() - start;
            const uint32_t due = static_cast<uint32_t>(frame * period);
            if (due < elapsed) {
                const uint32_t now_frame =
                    std::min<uint32_t>(elapsed / static_cast<uint32_t>(period), kLevels);
                if (now_frame == static_cast<uint32_t>(frame)) {
                    // The frame just shown is still the current one: wait for the next instead of
                    // showing it again and again.
                    pacer.SleepMs(static_cast<int>(due + static_cast<uint32_t>(period) - elapsed));
                    ++frame;
                } else {
                    frame = static_cast<int>(now_frame);
                }
            } else {
                pacer.SleepMs(static_cast<int>(due - elapsed));
                ++frame;
            }
        }
    }
    if (to_black) {
        ctx.window.FillSolidRect(ctx.position.x, ctx.position.y, ctx.width, ctx.height, 0x000000);
    } else {
        ShowNewImage(ctx);
    }
}

// Id 66. The picture being faded is what the window shows under the item, so the visible part is
// stepped in place on the window. Parts of the item the window cannot show (off its surface, where they
// count as black, or outside its clip) still take part in when the fade is complete: they are stepped
// only in count, by the largest distance any of their bytes has to go.
void RunBackgroundFade(EffectContext& ctx) {
    const int width = ctx.width;
    const int height = ctx.height;
    // The new image: the work surface where it holds the whole item, else its capture (black where the
    // surface ends).
    const Surface* work = ctx.work.surface();
    Point work_at = ctx.work.GetViewportOrigin();
    std::optional<Surface> work_copy;
    const Rect item_in_work = Rect::FromSize(work_at.x, work_at.y, width, height);
    if (work == nullptr || work->bounds().Intersect(item_in_work) != item_in_work) {
        work_copy = ctx.work.Capture(Rect{0, 0, width, height});
        if (!work_copy) {
            ShowNewImage(ctx);
            return;
        }
        work = &*work_copy;
        work_at = Point{};
    }
    const auto new_pixel = [&](int u, int v) { return work->at(u + work_at.x, v + work_at.y); };

    Surface* window = ctx.window.surface();
    const Point origin = ctx.window.GetViewportOrigin();
    const int64_t item_x = int64_t{ctx.position.x} + origin.x;  // device coordinates
    const int64_t item_y = int64_t{ctx.position.y} + origin.y;
    const Rect area = window == nullptr
                          ? Rect{}
                          : DrawableDeviceRect(ctx.window, ctx.position.x, ctx.position.y, width, height);

    const auto area_u = static_cast<int>(area.left - item_x);
    const auto area_v = static_cast<int>(area.top - item_y);
    const auto new_row = [&](int y) {
        return &work->row(area_v + y - area.top + work_at.y)[area_u + work_at.x];
    };

    // How many frames each shown row needs, and the whole item: a byte d away from the image is there
    // after frame d, and stays.
    std::vector<uint8_t> row_steps(static_cast<size_t>(area.Height()));
    int steps = 0;
    {
        FrameAccess access(ctx.window.guard(), ctx.work.guard());
        for (int y = area.top; y < area.bottom; ++y) {
            const int distance = fade_rows::RowDistance(window->row(y) + area.left, new_row(y), area.Width());
            row_steps[static_cast<size_t>(y - area.top)] = static_cast<uint8_t>(distance);
            steps = std::max(steps, distance);
        }
        for (int v = 0; v < height; ++v) {
            const int64_t dy = item_y + v;
            const bool row_shown = dy >= area.top && dy < area.bottom;
            const bool row_on_surface = window != nullptr && dy >= 0 && dy < window->height();
            for (int u = 0; u < width; ++u) {
                const int64_t dx = item_x + u;
                if (row_shown && dx >= area.left && dx < area.right) {
                    u = static_cast<int>(area.right - item_x) - 1;
                    continue;
                }
                const bool on_surface = row_on_surface && dx >= 0 && dx < window->width();
                const Pixel old =
                    on_surface ? window->at(static_cast<int>(dx), static_cast<int>(dy)) : kBlackPixel;
                steps = std::max(steps, ByteDistance(old, new_pixel(u, v)));
            }
        }
    }

    // Rows already equal to the image are left alone, so that a frame costs what is still fading.
    const fade_rows::Kernels& rows = fade_rows::Best();
    for (int frame = 1;; ++frame) {
        int first = area.bottom;
        int last = area.top - 1;
        {
            FrameAccess access(ctx.window.guard(), ctx.work.guard());
            for (int y = area.top; y < area.bottom; ++y) {
                if (row_steps[static_cast<size_t>(y - area.top)] < frame) continue;
                rows.step(window->row(y) + area.left, new_row(y), area.Width());
                first = std::min(first, y);
                last = y;
            }
            if (first <= last) access.Changed(Rect{area.left, first, area.right, last + 1});
        }
        if (ctx.pacer.StopRequested()) return;
        ctx.pacer.Delay(static_cast<uint32_t>(ctx.speed), 1000);
        if (frame >= steps) return;
    }
}

}  // namespace

void RunFadeFromBlack(EffectContext& ctx) {
    RunTimedFade(ctx, false);
}

void RunFadeToBlack(EffectContext& ctx) {
    RunTimedFade(ctx, true);
}

void RunFadeFromBackground(EffectContext& ctx) {
    RunBackgroundFade(ctx);
}

}  // namespace skenvara
