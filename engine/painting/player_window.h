#pragma once
// The window a scene plays on, as the player sees it. The builder's preview and the runtime's saver
// window implement it with a widget; tests and tools with a plain surface. The player thread never
// touches a widget: it draws into the back buffer under the buffer's guard, and an unlock of the guard
// that reports changed pixels is the window's notice (the window presents them on its own thread). A
// transition effect holds the guard from one pause to the next and reports what it drew as one rectangle;
// it lets the guard go at every pause, however short, so that a waiting presenter gets in between steps.
// BackBufferWindow (back_buffer_window.h) keeps this contract for every window with its pixels in memory.
#include <string>

#include "platform/canvas/device_context.h"

namespace skenvara {

class PlayerWindow {
public:
    virtual ~PlayerWindow() = default;

    // The pixels the scene is drawn into, and the guard every drawing on them holds.
    virtual Surface& BackBuffer() = 0;
    virtual SurfaceGuard* BackBufferGuard() = 0;

    // Stores the background colour and raster operation and repaints the whole window with the colour.
    virtual void SetColour(ColorRef colour, RasterOp rop) = 0;
    virtual ColorRef GetColour() const = 0;

    // The URL that leaving the scene with one of the keys opens (key modes: 0 Enter, 1 F12, 2 Space,
    // 3 any of them), or none. May be called from the player thread.
    virtual void SetExitUrl(const std::string& url, int key_mode) = 0;
    virtual void ClearExitUrl() = 0;

    // A picture over the scene at `at` (a video playing on top of it), in place of the one shown before;
    // HideOverlay takes it away. The back buffer never holds it: the scene beneath stays as drawn, and the
    // window composes the picture over the scene as it presents. Safe from any thread.
    virtual void ShowOverlay(const Surface& picture, Point at) = 0;
    virtual void HideOverlay() = 0;

    // The system's alert sound (a Wait in step mode beeps).
    virtual void Beep() {}
    // The player thread has ended on its own or by a stop (after its clean-up).
    virtual void PlayerFinished() {}
};

}  // namespace skenvara
