#include "runtime/app/shm_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <cstdlib>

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

    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = ::shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        ::shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    p->pixels_ = address;
    p->segment_ = xcb_generate_id(c);
    // Read-only for the server. Once it has attached, the segment is marked for removal, so that it goes
    // away with the last user even if this program is killed.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, p->segment_, static_cast<uint32_t>(id), 1));
    ::shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        p->segment_ = 0;  // a remote server cannot reach this machine's memory
        return nullptr;
    }
    p->gc_ = xcb_generate_id(c);
    const uint32_t no_exposures = 0;
    xcb_create_gc(c, p->gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    return p;
}

ShmPresenter::~ShmPresenter() {
    if (xcb_connection_has_error(connection_)) {
        if (pixels_) ::shmdt(pixels_);
        xcb_disconnect(connection_);
        return;
    }
    Finish();
    if (gc_) xcb_free_gc(connection_, gc_);
    if (segment_) {
        xcb_shm_detach(connection_, segment_);
        // Detached before this side lets go of the memory: the server reads nothing after.
        WaitForServer(connection_);
    }
    if (pixels_) ::shmdt(pixels_);
    xcb_disconnect(connection_);
}

void ShmPresenter::Finish() {
    if (fence_pending_) {
        std::free(xcb_get_input_focus_reply(connection_, fence_, nullptr));
        fence_pending_ = false;
    }
}

uint32_t* ShmPresenter::BeginFrame() {
    Finish();
    // This connection asks for no events: anything queued is an error about a put.
    bool refused = false;
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(connection_)) {
        refused = true;
        std::free(e);
    }
    if (refused || xcb_connection_has_error(connection_)) return nullptr;
    return static_cast<uint32_t*>(pixels_);
}

void ShmPresenter::Put(std::span<const Rect> areas) {
    for (const Rect& r : areas) {
        if (r.IsEmpty()) continue;
        xcb_shm_put_image(connection_, window_, gc_, static_cast<uint16_t>(width_),
                          static_cast<uint16_t>(height_), static_cast<uint16_t>(r.left),
                          static_cast<uint16_t>(r.top), static_cast<uint16_t>(r.Width()),
                          static_cast<uint16_t>(r.Height()), static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
    }
    // The server handles requests in order: the answer to this one means the puts before it are done.
    fence_ = xcb_get_input_focus(connection_);
    fence_pending_ = true;
    xcb_flush(connection_);
}

}  // namespace skenvara
