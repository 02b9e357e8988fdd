#pragma once
// What a transition effect works with. The painter composes the item's visible part into the work DC
// (the new image, at 0,0, width x height) and hands it here with the window, the item's position on the
// window and the pacing. Each effect family lives in its own file (fade_effects.h, cell_effects.h, ...)
// and draws only through these.
#include <cstdint>

#include "engine/base/environment.h"
#include "platform/canvas/device_context.h"

namespace skenvara {

// Pauses and stop requests of the player, as the effects see them. CSceneThread implements it; tests
// record the calls.
class EffectPacer {
public:
    virtual ~EffectPacer() = default;
    // The calibrated pause: (scale - speed) x 10 us, none at or above the scale, cut short by a stop.
    virtual void Delay(uint32_t speed, uint32_t scale) = 0;
    virtual bool StopRequested() const = 0;
    // Sleeps `ms` milliseconds (cut short by a stop) and reads a millisecond clock: the own frame clock
    // of the two timed fades.
    virtual void SleepMs(int ms) = 0;
    virtual uint32_t TickCount() const = 0;
};

struct EffectContext {
    int id;                 // 4..87
    DeviceContext& window;  // the screen the item appears on
    DeviceContext& work;    // the new image: the item's visible part at 0,0
    const Surface* bitmap;  // the item's whole bitmap (read by the fades 4 and 65), or null
    int width;              // W: the visible part's width (> 0)
    int height;             // H: its height (> 0)
    Point position;         // the visible part's top-left corner on the window
    int speed;              // 100 (slowest) .. 1000 (fastest)
    Size display;           // the display size
    ColorRef background;    // the item's background colour
    EffectPacer& pacer;
};

}  // namespace skenvara
