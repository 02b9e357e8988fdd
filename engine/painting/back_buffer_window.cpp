/*
 * Guards the back buffer so that a waiting presenter goes before the player. The player's Lock
 * waits until no presenter is queued. PresentingHold counts itself as waiting before it takes the
 * mutex, and wakes the player when it lets go. Unlock clips the change and records it under the
 * guard, then calls PixelsChanged after releasing it. The presenting thread takes changes with
 * TakeChanged and copies them with CopyForPresent. The overlay is never drawn into the buffer; it
 * is composed over copies.
 */
#include "engine/painting/back_buffer_window.h"

#include <cstring>

namespace skenvara {

BackBufferWindow::BackBufferWindow(int width, int height) : surface_(width, height) {
    changed_.Add(surface_.bounds());
}

void BackBufferWindow::Lock() {
    std::unique_lock lock(mutex_);
    // Returns holding mutex_ once no presenter waits; release() keeps it locked for the matching
    // Unlock.
    presented_.wait(lock, [this] { return presenters_waiting_.load() == 0; });
    lock.release();
}

BackBufferWindow::PresentingHold::PresentingHold(const BackBufferWindow& window) : window_(window) {
    // Counted before blocking, so a player entering Lock sees the count and waits in presented_
    // instead of taking the mutex first.
    ++window_.presenters_waiting_;
    window_.mutex_.lock();
    --window_.presenters_waiting_;
}

BackBufferWindow::PresentingHold::~PresentingHold() {
    window_.mutex_.unlock();
    // Notified after unlocking, so a player woken in Lock can take the mutex at once.
    window_.presented_.notify_all();
}

void BackBufferWindow::Unlock(const Rect& changed) {
    // Clipped first: for example, (-10, -10, 50, 50) on a 640 x 480 buffer is recorded as (0, 0,
    // 50, 50).
    const Rect area = changed.Intersect(surface_.bounds());
    changed_.Add(area);
    mutex_.unlock();
    // Runs outside the guard, so PixelsChanged may take the guard itself; an empty change is not
    // reported.
    if (!area.IsEmpty()) PixelsChanged(area);
}

bool BackBufferWindow::Wanted() const {
    // An empty region: the presenter took every change reported, so the next one must be told.
    return presenters_waiting_.load() > 0 || changed_.empty();
}

void BackBufferWindow::SetColour(ColorRef colour, RasterOp rop) {
    // The colour and raster operation are stored under the same guard as the fill and reported as
    // a change of the whole buffer.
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
        const PresentingHold hold(*this);
        // The region is copied and cleared under the hold; the rectangles are built after the
        // guard is released.
        taken = changed_;
        changed_.Clear();
    }
    return taken.rects();
}

const Surface& BackBufferWindow::CopyForPresent(std::span<const Rect> areas) {
    // The buffer's size never changes, so the frame is made once, outside the guard.
    if (!frame_) frame_.emplace(surface_.width(), surface_.height());
    Surface& frame = *frame_;
    const PresentingHold hold(*this);
    // Each area gets the scene rows and then the overlay, so in those areas the frame matches
    // ComposedSnapshot.
    for (const Rect& a : areas) {
        const Rect r = a.Intersect(surface_.bounds());
        if (r.IsEmpty()) continue;
        const size_t row_bytes = static_cast<size_t>(r.Width()) * sizeof(Pixel);
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(frame.row(y) + r.left, surface_.row(y) + r.left, row_bytes);
        ComposeOverlay(frame, r);
    }
    return frame;
}

Surface BackBufferWindow::Snapshot() {
    const PresentingHold hold(*this);
    return surface_;
}

Surface BackBufferWindow::ComposedSnapshot() {
    const PresentingHold hold(*this);
    Surface shown = surface_;
    ComposeOverlay(shown, shown.bounds());
    return shown;
}

Rect BackBufferWindow::OverlayRect() const {
    // With no overlay the rectangle is empty, so compositions skip it and unions add nothing.
    if (!overlay_) return {};
    return Rect::FromSize(overlay_at_.x, overlay_at_.y, overlay_->width(), overlay_->height());
}

void BackBufferWindow::ComposeOverlay(Surface& target, const Rect& area) const {
    const Rect r = OverlayRect().Intersect(area).Intersect(target.bounds());
    if (r.IsEmpty()) return;
    const size_t row_bytes = static_cast<size_t>(r.Width()) * sizeof(Pixel);
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(target.row(y) + r.left, overlay_->row(y - overlay_at_.y) + (r.left - overlay_at_.x),
                    row_bytes);
}

void BackBufferWindow::ShowOverlay(const Surface& picture, Point at) {
    Lock();
    const Rect was = OverlayRect();
    if (overlay_ && overlay_->width() == picture.width() && overlay_->height() == picture.height()) {
        // The same size from frame to frame: the pixels go into the storage already there.
        const size_t row_bytes = static_cast<size_t>(picture.width()) * sizeof(Pixel);
        for (int y = 0; y < picture.height(); ++y) std::memcpy(overlay_->row(y), picture.row(y), row_bytes);
    } else {
        overlay_.emplace(picture);
    }
    overlay_at_ = at;
    // The old and new rectangles are reported together, so an area the overlay has just left is
    // repainted as well.
    Unlock(was.Union(OverlayRect()));
}

void BackBufferWindow::HideOverlay() {
    Lock();
    const Rect was = OverlayRect();
    overlay_.reset();
    // When no overlay was shown, the reported rectangle is empty and PixelsChanged is not called.
    Unlock(was);
}

// This mutex is SurfaceWindow's own, separate from the buffer guard.
void SurfaceWindow::SetExitUrl(const std::string& url, int key_mode) {
    std::lock_guard lock(mutex_);
    exit_url_ = url;
    exit_key_ = key_mode;
}

void SurfaceWindow::ClearExitUrl() {
    // -1 is the same key mode a new window starts with.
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
