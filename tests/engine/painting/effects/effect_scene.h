#pragma once
// A small stage for running one transition effect: a window showing an old picture, a work surface
// holding the new image, and a pacer that records its calls and can request a stop. The window's guard
// checks that locks never nest and that every pixel an effect changes lies in the rectangle it reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/painting/effect_table.h"
#include "engine/painting/effects/effect_context.h"
#include "platform/canvas/colour.h"
#include "platform/canvas/device_context.h"
#include "platform/canvas/surface.h"
#include "tests/support/effect_fixtures.h"

namespace skenvara::test {

constexpr Pixel kOldPixel = MakePixel(0x11, 0x22, 0x33);

// Differs from kOldPixel and from black everywhere (blue >= 0x80) and from its neighbours.
inline Pixel NewPixel(int u, int v) {
    return MakePixel(static_cast<uint8_t>(u * 7 + v), static_cast<uint8_t>(v * 5 + 3 * u),
                     static_cast<uint8_t>(0x80 | ((u + 2 * v) & 0x7F)));
}

class CheckingGuard : public SurfaceGuard {
public:
    explicit CheckingGuard(const Surface* surface) : surface_(surface) {}
    void Lock() override {
        EXPECT_EQ(depth_, 0) << "the window's guard was taken twice";
        ++depth_;
        before_ = *surface_;
    }
    void Unlock(const Rect& changed) override {
        EXPECT_EQ(depth_, 1) << "unlocked without a lock";
        --depth_;
        if (!changed.IsEmpty()) ++changes_;
        for (int y = 0; y < surface_->height(); ++y) {
            for (int x = 0; x < surface_->width(); ++x) {
                if (surface_->at(x, y) != before_.at(x, y) && !changed.Contains(x, y)) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " changed outside the reported rectangle";
                    return;
                }
            }
        }
    }
    int depth() const { return depth_; }
    // Unlocks that reported a change: the notices the window would present.
    int changes() const { return changes_; }

private:
    const Surface* surface_;
    int changes_ = 0;
    Surface before_;
    int depth_ = 0;
};

inline void RunEffect(EffectContext& ctx) {
    FindEffect(ctx.id)->kernel(ctx);
}

struct EffectScene {
    EffectScene(int window_width, int window_height, int w, int h, Point at)
        : window_surface(window_width, window_height, kOldPixel),
          work_surface(w, h),
          guard(&window_surface),
          window(&window_surface, &guard),
          work(&work_surface),
          width(w),
          height(h),
          position(at) {
        for (int v = 0; v < h; ++v) {
            for (int u = 0; u < w; ++u) work_surface.at(u, v) = NewPixel(u, v);
        }
    }

    void Run(int id, int speed = 1000) {
        EffectContext ctx{id,       window, work,           &work_surface, width, height,
                          position, speed,  Size{800, 600}, 0x00FFFFFF,    pacer};
        RunEffect(ctx);
        EXPECT_EQ(guard.depth(), 0);
    }

    // The window against a picture that is `inside(u, v)` on the item and the old one elsewhere.
    testing::AssertionResult Shows(const Surface& frame, const std::function<Pixel(int, int)>& inside) const {
        int wrong = 0;
        std::string first;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const int u = x - position.x;
                const int v = y - position.y;
                const bool in_item = u >= 0 && u < width && v >= 0 && v < height;
                const Pixel want = in_item ? inside(u, v) : kOldPixel;
                if (frame.at(x, y) != want && wrong++ == 0) {
                    first = "at " + std::to_string(x) + "," + std::to_string(y) +
                            (in_item ? " (item " : " (outside ") + std::to_string(u) + "," +
                            std::to_string(v) + ")";
                }
            }
        }
        if (wrong == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << wrong << " pixels differ, first " << first;
    }
    testing::AssertionResult ShowsNewImage() const { return Shows(window_surface, NewPixel); }

    Surface window_surface;
    Surface work_surface;
    CheckingGuard guard;
    DeviceContext window;
    DeviceContext work;
    RecordingPacer pacer;
    int width;
    int height;
    Point position;
};

}  // namespace skenvara::test
