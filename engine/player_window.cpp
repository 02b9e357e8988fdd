/*
 * A surface-only window whose one mutex guards the surface, colour, exit URL and counters. Lock
 * and Unlock serve as the back buffer's guard, so the player's drawing and a reader's Snapshot
 * never overlap.
 */
#include "engine/player_window.h"

namespace skenvara {

CSurfaceWindow::CSurfaceWindow(int width, int height) : surface_(width, height) {}

void CSurfaceWindow::Lock() { mutex_.lock(); }

void CSurfaceWindow::Unlock(const Rect& changed) {
    // Counts a change only when the changed rectangle is non-empty, then releases the mutex that
    // Lock took.
    if (!changed.IsEmpty()) ++changes_;
    mutex_.unlock();
}

void CSurfaceWindow::SetColour(ColorRef colour, RasterOp rop) {
    std::lock_guard lock(mutex_);
    colour_ = colour;
    rop_ = rop;
    // The whole surface is repainted, so each SetColour counts as one change.
    surface_.Fill(PixelFromColorRef(colour));
    ++changes_;
}

ColorRef CSurfaceWindow::GetColour() const {
    std::lock_guard lock(mutex_);
    return colour_;
}

void CSurfaceWindow::SetExitUrl(const std::string& url, int key_mode) {
    std::lock_guard lock(mutex_);
    exit_url_ = url;
    exit_key_ = key_mode;
}

// Empty URL and key mode -1 are the state a new window starts in.
void CSurfaceWindow::ClearExitUrl() { SetExitUrl("", -1); }

void CSurfaceWindow::Beep() {
    std::lock_guard lock(mutex_);
    ++beeps_;
}

Surface CSurfaceWindow::Snapshot() {
    std::lock_guard lock(mutex_);
    return surface_;
}

std::string CSurfaceWindow::exit_url() const {
    std::lock_guard lock(mutex_);
    return exit_url_;
}

int CSurfaceWindow::exit_key() const {
    std::lock_guard lock(mutex_);
    return exit_key_;
}

int CSurfaceWindow::beeps() const {
    std::lock_guard lock(mutex_);
    return beeps_;
}

int CSurfaceWindow::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

}  // namespace skenvara
