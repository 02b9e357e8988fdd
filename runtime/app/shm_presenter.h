#pragma once
// Puts areas of a frame on one X window through an image in memory shared with the X server (MIT-SHM):
// a present is a copy of the changed areas into the shared image and one small request per area, where
// the toolkit's paint cycle costs a paint into its backing store, a round trip before each paint and a
// flush. Only for a window whose pixels are 32-bit words in the server's order (depth 24, LSB first), on a
// server with the extension that can attach the segment (a local display). The presenter speaks to the
// server on a connection of its own: the answers it waits for then wake no other reader.
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/canvas/geometry.h"

namespace skenvara {

// Returns once the server has handled every request sent on `connection` before.
void WaitForServer(xcb_connection_t* connection);

class ShmPresenter {
public:
    // For `window` on the display named by `display` (nullptr: $DISPLAY). nullptr when the window or the
    // server does not allow it; the caller presents another way.
    static std::unique_ptr<ShmPresenter> Create(const char* display, xcb_window_t window, int width,
                                                int height);
    ~ShmPresenter();
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    // The shared image (width() x height() pixels, rows of width() words), writable once the server has
    // read the previous put: waits for that first (normally it is long done, and nothing waits). nullptr
    // once the server refused a put (the window went away) or the connection broke: present another way.
    uint32_t* BeginFrame();
    // Puts `areas` (each within the image) from the shared image at the same places on the window.
    void Put(std::span<const Rect> areas);
    // Waits until the server has done the last put: what another connection draws after this lands on top.
    void Finish();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    ShmPresenter(xcb_connection_t* connection, xcb_window_t window, int width, int height);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    int width_, height_;
    uint32_t segment_ = 0;
    uint32_t gc_ = 0;
    void* pixels_ = nullptr;
    // A request sent after the last put: once its answer is in, the server has read the image.
    bool fence_pending_ = false;
    xcb_get_input_focus_cookie_t fence_{};
};

}  // namespace skenvara
