/*
 * Keeps a back buffer that drawing threads change under a mutex, together with the region changed
 * since the presenter last took it. Lock and Unlock bracket each drawing, and Unlock records the
 * changed rectangle. TakeChanged hands those rectangles over, and CopyForPresent copies them into
 * a separate frame. SurfaceWindow keeps its exit link, key mode and beep count under its own
 * mutex.
 */
#include "engine/back_buffer_window.h"

#include <cstring>

namespace skenvara {

BackBufferWindow::BackBufferWindow(int width, int height) : surface_(width, height) {
    // The whole surface starts out marked as changed, so the first present copies all of it.
    changed_.Add(surface_.bounds());
}

void BackBufferWindow::Lock() {
    mutex_.lock();
}

void BackBufferWindow::Unlock(const Rect& changed) {
    // Clipped to the surface first: for example, a change at (-10,-10)-(20,20) is recorded as
    // (0,0)-(20,20).
    const Rect area = changed.Intersect(surface_.bounds());
    changed_.Add(area);
    mutex_.unlock();
    // PixelsChanged is called after the mutex is released, so a handler can lock the buffer again
    // without deadlocking.
    if (!area.IsEmpty()) PixelsChanged(area);
}

void BackBufferWindow::SetColour(ColorRef colour, RasterOp rop) {
    DrawOnBuffer(surface_.bounds(), [&](Surface& surface) {
        colour_ = colour;
        rop_ = rop;
        surface.Fill(PixelFromColorRef(colour));
    });
}

ColorRef BackBufferWindow::GetColour() const {
    std::lock_guard lock(mutex_);
    return colour_;
}

RasterOp BackBufferWindow::raster_op() const {
    std::lock_guard lock(mutex_);
    return rop_;
}

std::vector<Rect> BackBufferWindow::TakeChanged() {
    ChangedRegion taken;
    {
        std::lock_guard lock(mutex_);
        // The region is copied and cleared under the lock and turned into rectangles outside it.
        taken = changed_;
        changed_.Clear();
    }
    return taken.rects();
}

const Surface& BackBufferWindow::CopyForPresent(std::span<const Rect> areas) {
    // The buffer's size never changes, so the frame is made once, outside the guard.
    if (!frame_) frame_.emplace(surface_.width(), surface_.height());
    Surface& frame = *frame_;
    std::lock_guard lock(mutex_);
    for (const Rect& a : areas) {
        const Rect r = a.Intersect(surface_.bounds());
        if (r.IsEmpty()) continue;
        const size_t row_bytes = static_cast<size_t>(r.Width()) * sizeof(Pixel);
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(frame.row(y) + r.left, surface_.row(y) + r.left, row_bytes);
    }
    return frame;
}

Surface BackBufferWindow::Snapshot() {
    std::lock_guard lock(mutex_);
    return surface_;
}

void SurfaceWindow::SetExitUrl(const std::string& url, int key_mode) {
    std::lock_guard lock(mutex_);
    exit_url_ = url;
    exit_key_ = key_mode;
}

void SurfaceWindow::ClearExitUrl() {
    SetExitUrl("", -1);
}

void SurfaceWindow::Beep() {
    std::lock_guard lock(mutex_);
    ++beeps_;
}

std::string SurfaceWindow::exit_url() const {
    std::lock_guard lock(mutex_);
    return exit_url_;
}

int SurfaceWindow::exit_key() const {
    std::lock_guard lock(mutex_);
    return exit_key_;
}

int SurfaceWindow::beeps() const {
    std::lock_guard lock(mutex_);
    return beeps_;
}

}  // namespace skenvara
