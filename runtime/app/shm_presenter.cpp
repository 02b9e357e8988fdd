#include "runtime/app/shm_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace skenvara {

namespace {

// True when pixels of `depth` travel as 32-bit words in the byte order of this machine (little endian).
bool WordPixels(xcb_connection_t* c, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

}  // namespace

void WaitForServer(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

ShmPresenter::ShmPresenter(xcb_connection_t* connection, xcb_window_t window, int width, int height)
    : connection_(connection), window_(window), width_(width), height_(height) {}

std::unique_ptr<ShmPresenter> ShmPresenter::Create(const char* display, xcb_window_t window, int width,
                                                   int height) {
    if (!window || width <= 0 || height <= 0) return nullptr;
    xcb_connection_t* c = xcb_connect(display, nullptr);
    // Owned by the presenter from here: its destructor closes the connection.
    std::unique_ptr<ShmPresenter> p(new ShmPresenter(c, window, width, height));
    if (xcb_connection_has_error(c)) return nullptr;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) return nullptr;
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const bool usable = geometry && geometry->depth == 24 && WordPixels(c, 24);
    std::free(geometry);
    if (!usable) return nullptr;
    // Asked now, answered by the first put: a frame of a screen up to 16 MiB is one request, which the
    // server draws whole (in bands, a reader could see the top of the new frame over the old).
    xcb_prefetch_maximum_request_length(c);
    p->gc_ = xcb_generate_id(c);
    const uint32_t no_exposures = 0;
    xcb_create_gc(c, p->gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    p->making_ = std::async(std::launch::async,
                            [c, bytes, stop = &p->stop_making_] { return MakeSegment(c, bytes, *stop); });
    return p;
}

ShmPresenter::Segment ShmPresenter::MakeSegment(xcb_connection_t* c, size_t bytes,
                                                const std::atomic<bool>& stop) {
    Segment s;
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return s;
    void* address = ::shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        ::shmctl(id, IPC_RMID, nullptr);
        return s;
    }
    // Every page touched here, beside the first frames, not by the first copy into it.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (size_t at = 0; at < bytes; at += page) {
        if (stop.load(std::memory_order_relaxed)) {
            ::shmctl(id, IPC_RMID, nullptr);
            ::shmdt(address);
            return s;
        }
        static_cast<volatile char*>(address)[at] = 0;
    }
    s.id = xcb_generate_id(c);
    // Read-only for the server. Once it has attached, the segment is marked for removal, so that it goes
    // away with the last user even if this program is killed.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, s.id, static_cast<uint32_t>(id), 1));
    ::shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);  // a remote server cannot reach this machine's memory
        ::shmdt(address);
        return Segment{};
    }
    s.pixels = address;
    return s;
}

ShmPresenter::~ShmPresenter() {
    // The segment may still be in the making, and uses the connection until it is made or given up.
    stop_making_.store(true, std::memory_order_relaxed);
    if (making_.valid()) segment_ = making_.get();
    if (xcb_connection_has_error(connection_)) {
        if (segment_.pixels) ::shmdt(segment_.pixels);
        xcb_disconnect(connection_);
        return;
    }
    Finish();
    if (gc_) xcb_free_gc(connection_, gc_);
    if (segment_.pixels) {
        xcb_shm_detach(connection_, segment_.id);
        // Detached before this side lets go of the memory: the server reads nothing after.
        WaitForServer(connection_);
        ::shmdt(segment_.pixels);
    }
    xcb_disconnect(connection_);
}

void ShmPresenter::Finish() {
    if (fence_pending_) {
        std::free(xcb_get_input_focus_reply(connection_, fence_, nullptr));
        fence_pending_ = false;
    }
}

bool ShmPresenter::BeginFrame() {
    Finish();
    // This connection asks for no events: anything queued is an error about a put.
    bool refused = false;
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(connection_)) {
        refused = true;
        std::free(e);
    }
    return !refused && !xcb_connection_has_error(connection_);
}

uint32_t* ShmPresenter::SharedImage() {
    if (making_.valid() && making_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        segment_ = making_.get();
    return static_cast<uint32_t*>(segment_.pixels);
}

void ShmPresenter::Put(std::span<const Rect> areas) {
    for (const Rect& r : areas) {
        if (r.IsEmpty()) continue;
        xcb_shm_put_image(connection_, window_, gc_, static_cast<uint16_t>(width_),
                          static_cast<uint16_t>(height_), static_cast<uint16_t>(r.left),
                          static_cast<uint16_t>(r.top), static_cast<uint16_t>(r.Width()),
                          static_cast<uint16_t>(r.Height()), static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_.id, 0);
    }
    // The server handles requests in order: the answer to this one means the puts before it are done.
    fence_ = xcb_get_input_focus(connection_);
    fence_pending_ = true;
    xcb_flush(connection_);
}

void ShmPresenter::PutPixels(const uint32_t* pixels, size_t stride, const Rect& area) {
    if (area.IsEmpty()) return;
    const size_t width = static_cast<size_t>(area.Width());
    // Rows that lie one after another go as they are, as few requests as the server takes; others are
    // gathered a band of up to 256 KiB at a time (fresh memory is what this saves the first frames).
    const bool contiguous = stride == width;
    const size_t max_bytes =
        contiguous ? size_t{xcb_get_maximum_request_length(connection_)} * 4 - 28 : size_t{256} << 10;
    const int band_rows = static_cast<int>(std::clamp<size_t>(max_bytes / (width * 4), 1, 65535));
    if (!contiguous) band_.resize(width * static_cast<size_t>(std::min(band_rows, area.Height())));
    for (int top = area.top; top < area.bottom; top += band_rows) {
        const int rows = std::min(band_rows, area.bottom - top);
        const uint32_t* first = pixels + static_cast<size_t>(top - area.top) * stride;
        if (!contiguous) {
            for (int y = 0; y < rows; ++y)
                std::memcpy(band_.data() + static_cast<size_t>(y) * width,
                            first + static_cast<size_t>(y) * stride, width * 4);
            first = band_.data();
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(area.left), static_cast<int16_t>(top),
                      0, 24, static_cast<uint32_t>(width * static_cast<size_t>(rows) * 4),
                      reinterpret_cast<const uint8_t*>(first));
    }
}

}  // namespace skenvara
