#pragma once
// The window a scene plays on, as the player sees it. The builder's preview and the runtime's saver
// window implement it with a widget; tests and tools with a plain surface. The player thread never
// touches a widget: it draws into the back buffer under the buffer's guard, and the guard's unlock is the
// window's notice that pixels changed (the window presents them on its own thread).
#include <mutex>
#include <string>

#include "platform/canvas/device_context.h"

namespace skenvara {

class CPlayerWindow {
public:
    virtual ~CPlayerWindow() = default;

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

    // The system's alert sound (a Wait in step mode beeps).
    virtual void Beep() {}
    // The player thread has ended on its own or by a stop (after its clean-up).
    virtual void PlayerFinished() {}
};

// A window that is only a surface: for tools and tests. Thread-safe for one player and one reader.
class CSurfaceWindow : public CPlayerWindow, private SurfaceGuard {
public:
    CSurfaceWindow(int width, int height);

    Surface& BackBuffer() override { return surface_; }
    SurfaceGuard* BackBufferGuard() override { return this; }
    void SetColour(ColorRef colour, RasterOp rop) override;
    ColorRef GetColour() const override;
    void SetExitUrl(const std::string& url, int key_mode) override;
    void ClearExitUrl() override;
    void Beep() override;

    // A copy of what the window shows now.
    Surface Snapshot();
    std::string exit_url() const;
    int exit_key() const;
    int beeps() const;
    // How many drawing operations changed pixels so far.
    int changes() const;

private:
    void Lock() override;
    void Unlock(const Rect& changed) override;

    Surface surface_;
    mutable std::mutex mutex_;
    ColorRef colour_ = 0;
    RasterOp rop_ = kSrcCopy;
    std::string exit_url_;
    int exit_key_ = -1;
    int beeps_ = 0;
    int changes_ = 0;
};

}  // namespace skenvara
