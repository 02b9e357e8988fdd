#pragma once
// Puts areas of a frame on one X window through an image in memory shared with the X server (MIT-SHM):
// a present is a copy of the changed areas into the shared image and one small request per area, where
// the toolkit's paint cycle costs a paint into its backing store, a round trip before each paint and a
// flush. Only for a window whose pixels are 32-bit words in the server's order (depth 24, LSB first). The
// presenter speaks to the server on a connection of its own: the answers it waits for then wake no other
// reader.
//
// The shared image is a window's worth of fresh memory, and each first touch of one of its pages is a
// fault (tens of microseconds on a virtual machine: tens of milliseconds for a screen). It is made and
// touched on a thread of its own while the first frames go to the server through the connection, from
// the caller's own pixels (PutPixels); a server that cannot attach it (a remote one) gets every frame so.
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <vector>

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

    // Waits until the server has read the previous frame (normally it is long done, and nothing waits).
    // False once the server refused a put (the window went away) or the connection broke: present another
    // way.
    bool BeginFrame();
    // The shared image (width() x height() pixels, rows of width() words), writable after BeginFrame;
    // nullptr while it is being made, or where the server cannot share it: then PutPixels.
    uint32_t* SharedImage();
    // Puts `areas` (each within the image) from the shared image at the same places on the window (none:
    // only ends the frame).
    void Put(std::span<const Rect> areas);
    // Puts `area` (within the window) through the connection from the caller's pixels: `pixels` is the
    // area's top left pixel, in rows `stride` pixels apart. The pixels may change once it returns; Put
    // ends the frame.
    void PutPixels(const uint32_t* pixels, size_t stride, const Rect& area);
    // Waits until the server has done the last put: what another connection draws after this lands on top.
    void Finish();

    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Segment {
        void* pixels = nullptr;  // attached here and on the server; null when the server would not
        uint32_t id = 0;         // the server's name for it
    };
    ShmPresenter(xcb_connection_t* connection, xcb_window_t window, int width, int height);
    // Gives up (an empty segment) once `stop` is set: a presenter that goes early does not wait for it.
    static Segment MakeSegment(xcb_connection_t* connection, size_t bytes, const std::atomic<bool>& stop);

    xcb_connection_t* connection_;
    xcb_window_t window_;
    int width_, height_;
    std::atomic<bool> stop_making_{false};
    std::future<Segment> making_;  // until the segment is taken into segment_
    Segment segment_;
    uint32_t gc_ = 0;
    std::vector<uint32_t> band_;  // rows of an area narrower than its source, on their way to the server
    // A request sent after the last put: once its answer is in, the server has read the image.
    bool fence_pending_ = false;
    xcb_get_input_focus_cookie_t fence_{};
};

}  // namespace skenvara
