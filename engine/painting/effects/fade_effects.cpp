// The fades: 4 "Fade From Black" and 65 "Fade To Black" scale the item's bitmap by a level that follows
// the wall clock; 66 "Fade From Background" moves what the window shows one step a frame toward the new
// image. All three change every pixel of the item on every frame, so they write the window's rows
// directly (under its guard) with loops the compiler turns into 16-byte vector code; a frame of
// 1920 x 1080 costs well under a millisecond that way, where a call per pixel would cost hundreds.
#include "engine/painting/effects/fade_effects.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "engine/painting/effects/effect_context.h"

namespace skenvara {

namespace {

// 32-byte vectors: two 16-byte operations each on the baseline x86-64, one where the clones below run
// with AVX2, which halves the cost of a frame.
using ByteVector = uint8_t __attribute__((vector_size(32)));
using HalfVector = uint16_t __attribute__((vector_size(32)));
using WordVector = uint32_t __attribute__((vector_size(32)));
constexpr int kVectorPixels = static_cast<int>(sizeof(WordVector) / sizeof(Pixel));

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

// d = s scaled by level / 256 in each colour byte, as the level table (v x level) / 256 gives it; the
// unused top byte stays opaque. No clones under the thread sanitizer: their resolver runs while the
// program is relocated, before the sanitizer's runtime is set up, and crashes it.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define SKENVARA_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SKENVARA_ROW_CLONES
#endif

SKENVARA_ROW_CLONES void ScaleRow(Pixel* __restrict d, const Pixel* __restrict s, int width, unsigned level) {
    const HalfVector factor = HalfVector{} + static_cast<uint16_t>(level);
    const HalfVector low_bytes = HalfVector{} + static_cast<uint16_t>(0x00FF);
    const WordVector opaque = WordVector{} + kOpaque;
    int x = 0;
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
        WordVector p;
        std::memcpy(&p, s + x, sizeof p);
        // Blue and red in one half each, then green and the top byte; each product fits in 16 bits.
        HalfVector even = (HalfVector)p & low_bytes;
        HalfVector odd = ((HalfVector)p >> 8) & low_bytes;
        even = (even * factor) >> 8;
        odd = (odd * factor) >> 8;
        const WordVector out = (WordVector)even | ((WordVector)odd << 8) | opaque;
        std::memcpy(d + x, &out, sizeof out);
    }
    for (; x < width; ++x) {
        const Pixel p = s[x];
        const Pixel rb = (((p & 0x00FF00FFu) * level) >> 8) & 0x00FF00FFu;
        const Pixel g = (((p & 0x0000FF00u) * level) >> 8) & 0x0000FF00u;
        d[x] = kOpaque | rb | g;
    }
}

// Moves every byte of d one step toward the byte of n at the same place. Returns true when the row
// equals n afterwards.
SKENVARA_ROW_CLONES bool StepRow(Pixel* __restrict d, const Pixel* __restrict n, int width) {
    ByteVector differ{};
    int x = 0;
    for (; x + kVectorPixels <= width; x += kVectorPixels) {
        ByteVector a;
        ByteVector b;
        std::memcpy(&a, d + x, sizeof a);
        std::memcpy(&b, n + x, sizeof b);
        // A true comparison is all ones (-1): subtracting it steps up, adding it steps down.
        a = a - (ByteVector)(a < b) + (ByteVector)(a > b);
        differ |= a ^ b;
        std::memcpy(d + x, &a, sizeof a);
    }
    Pixel tail = 0;
    for (; x < width; ++x) {
        auto* a = reinterpret_cast<uint8_t*>(d + x);
        const auto* b = reinterpret_cast<const uint8_t*>(n + x);
        for (size_t i = 0; i < sizeof(Pixel); ++i) {
            a[i] = static_cast<uint8_t>(a[i] + (a[i] < b[i]) - (a[i] > b[i]));
        }
        tail |= d[x] ^ n[x];
    }
    const auto words = (WordVector)differ;
    Pixel any = tail;
    for (int i = 0; i < kVectorPixels; ++i) any |= words[i];
    return any == 0;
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
        const uint32_t start = pacer.TickCount();
        int frame = 0;
        int shown = -1;  // the level on the window now
        while (frame < kLevels && !pacer.StopRequested()) {
            const int level = to_black ? kLevels - 1 - frame : frame;
            if (level != shown && !area.IsEmpty()) {
                FrameAccess access(ctx.window.guard(), nullptr);
                for (int y = area.top; y < area.bottom; ++y) {
                    ScaleRow(window->row(y) + area.left, source->row(source_y + y - area.top) + source_x,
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

    int hidden_steps = 0;
    {
        FrameAccess access(nullptr, ctx.window.guard());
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
                hidden_steps = std::max(hidden_steps, ByteDistance(old, new_pixel(u, v)));
            }
        }
    }

    const auto area_u = static_cast<int>(area.left - item_x);
    const auto area_v = static_cast<int>(area.top - item_y);
    for (int frame = 1;; ++frame) {
        bool equal = true;
        if (!area.IsEmpty()) {
            FrameAccess access(ctx.window.guard(), ctx.work.guard());
            for (int y = area.top; y < area.bottom; ++y) {
                const int v = area_v + y - area.top;
                equal &= StepRow(window->row(y) + area.left, &work->row(v + work_at.y)[area_u + work_at.x],
                                 area.Width());
            }
            access.Changed(area);
        }
        const bool complete = equal && frame >= hidden_steps;
        if (ctx.pacer.StopRequested()) return;
        ctx.pacer.Delay(static_cast<uint32_t>(ctx.speed), 1000);
        if (complete) return;
    }
}

}  // namespace

void RunFadeEffect(EffectContext& ctx) {
    switch (ctx.id) {
        case 4:
            RunTimedFade(ctx, false);
            break;
        case 65:
            RunTimedFade(ctx, true);
            break;
        case 66:
            RunBackgroundFade(ctx);
            break;
        default:
            ShowNewImage(ctx);
            break;
    }
}

}  // namespace skenvara
