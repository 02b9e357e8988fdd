#pragma once
// The state every player window with pixels in memory shares: the back buffer, its guard, the background
// colour and raster operation, and the region changed since the window last presented. A window built on
// it only says what a change means to it (present it, flag it, count it) and how to show what it copies.
//
// Threads: the player draws under the guard; when a release of the guard reported changed pixels,
// PixelsChanged tells the window on the player's thread. A transition effect keeps the guard across its
// drawings until its next pause and reports them together then, or sooner when a presenter waits for the
// guard or has taken every change (Wanted). The window presents on its own thread: it takes the changed
// region, and either copies the areas it repaints out of the buffer under the guard and paints after
// releasing it, or, when painting is only a copy into memory, paints straight from the buffer under the
// guard; either way the player waits at most for one copy of the changed areas.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/painting/changed_region.h"
#include "engine/painting/player_window.h"

namespace skenvara {

class BackBufferWindow : public PlayerWindow, private SurfaceGuard {
public:
    Surface& BackBuffer() final { return surface_; }
    SurfaceGuard* BackBufferGuard() final { return this; }
    // Fills the whole buffer with the colour (a change of every pixel).
    void SetColour(ColorRef colour, RasterOp rop) final;
    ColorRef GetColour() const final;
    void ShowOverlay(const Surface& picture, Point at) final;
    void HideOverlay() final;
    // Kept for the commands that ask; the windows themselves always present plainly.
    RasterOp raster_op() const;

    // The presenting side (the window's own thread).
    // The rectangles changed since the last take (none overlaps another), and forgets them.
    std::vector<Rect> TakeChanged();
    // Copies `areas` of the buffer (each clipped to it), with the overlay over them, into the frame, under
    // the guard, and returns the frame: the buffer's size, and holding what the window shows in those
    // areas (elsewhere what an earlier copy left). Only the presenting thread touches the frame.
    const Surface& CopyForPresent(std::span<const Rect> areas);
    // Runs `paint` with the buffer under the guard. For a window whose painting is itself a copy into
    // memory of its own (a toolkit's backing store): one copy under the guard costs the player no longer
    // wait than CopyForPresent's, and saves the second copy. `paint` must not wait on the player. It is
    // called with the buffer at (0, 0), then with the overlay, when one is shown, at its place.
    template <class Paint>
    void PaintFromBuffer(Paint&& paint) {
        const PresentingHold hold(*this);
        paint(static_cast<const Surface&>(surface_), Point{});
        if (overlay_) paint(static_cast<const Surface&>(*overlay_), overlay_at_);
    }
    // A copy of the whole buffer as it is now: the scene, without the overlay.
    Surface Snapshot();
    // What the window shows now: the scene with the overlay over it.
    Surface ComposedSnapshot();

protected:
    // A new window's buffer is black and counts as changed all over, so that it is presented once.
    BackBufferWindow(int width, int height);

    // The pixels in `changed` (not empty) differ now. Called on the thread that drew, after the guard is
    // released: it may take the guard, it must not block on the presenting thread.
    virtual void PixelsChanged(const Rect& changed) = 0;

    // Runs `draw` on the buffer under the guard (drawing that no device context does, on any thread),
    // then reports `changed` as a drawing of the player's is reported.
    template <class Draw>
    void DrawOnBuffer(const Rect& changed, Draw&& draw) {
        Lock();
        struct Release {
            BackBufferWindow* window;
            const Rect& changed;
            ~Release() { window->Unlock(changed); }
        } release{this, changed};
        draw(surface_);
    }

private:
    // The presenting side's hold of the guard. The player draws in quick successions of holds (a dissolve
    // in batches with no pause between them), and a plain mutex lets it take the guard again before a
    // waiting presenter wakes: the screen would show such drawing only once it is over. A presenter that
    // waits therefore goes first, and the player waits for at most its one copy.
    class PresentingHold {
    public:
        explicit PresentingHold(const BackBufferWindow& window);
        ~PresentingHold();
        PresentingHold(const PresentingHold&) = delete;
        PresentingHold& operator=(const PresentingHold&) = delete;

    private:
        const BackBufferWindow& window_;
    };

    void Lock() final;
    void Unlock(const Rect& changed) final;
    // A presenter waits for the guard, or has taken every change reported so far.
    bool Wanted() const final;
    // Copies the overlay's part of `area` over `target` (the buffer's size); under the guard.
    void ComposeOverlay(Surface& target, const Rect& area) const;
    Rect OverlayRect() const;

    Surface surface_;
    mutable std::mutex mutex_;  // the guard: the buffer, the colour and the changed region
    mutable std::atomic<int> presenters_waiting_{0};
    mutable std::condition_variable presented_;  // a presenter released the guard
    ColorRef colour_ = 0;
    RasterOp rop_ = kSrcCopy;
    ChangedRegion changed_;
    std::optional<Surface> frame_;    // presenting thread only
    std::optional<Surface> overlay_;  // under the guard
    Point overlay_at_;
};

// A window that is only a surface: for tools and tests. Thread-safe for one player and one reader.
class SurfaceWindow : public BackBufferWindow {
public:
    SurfaceWindow(int width, int height) : BackBufferWindow(width, height) {}

    void SetExitUrl(const std::string& url, int key_mode) override;
    void ClearExitUrl() override;
    void Beep() override;

    std::string exit_url() const;
    int exit_key() const;
    int beeps() const;
    // How many drawing operations changed pixels so far.
    int changes() const { return changes_.load(); }

private:
    void PixelsChanged(const Rect&) override { ++changes_; }

    mutable std::mutex mutex_;
    std::string exit_url_;
    int exit_key_ = -1;
    int beeps_ = 0;
    std::atomic<int> changes_{0};
};

}  // namespace skenvara
