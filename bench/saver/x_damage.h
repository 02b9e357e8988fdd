#pragma once
// The X DAMAGE extension, spoken directly (its client library is not among the build's packages), and
// the saver's window found on the server: what the saver benches use to see, from outside, when the
// saver's window changed.
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace skenvara::bench {

inline xcb_extension_t g_damage = {"DAMAGE", 0};
constexpr uint8_t kDamageQueryVersion = 0, kDamageCreate = 1, kDamageSubtract = 3;
constexpr uint8_t kReportRawRectangles = 0, kReportNonEmpty = 3;

struct DamageNotify {
    uint8_t response_type;
    uint8_t level;
    uint16_t sequence;
    uint32_t drawable;
    uint32_t damage;
    uint32_t timestamp;
    int16_t x, y;
    uint16_t width, height;
    int16_t geometry_x, geometry_y;
    uint16_t geometry_width, geometry_height;
};
static_assert(sizeof(DamageNotify) == 32);

// Sends one DAMAGE request whose body (after the 4-byte header that xcb fills in) is `words`.
inline unsigned SendDamage(xcb_connection_t* c, uint8_t opcode, std::vector<uint32_t> words, bool has_reply) {
    words.insert(words.begin(), 0);
    iovec parts[4] = {};
    parts[2].iov_base = words.data();
    parts[2].iov_len = words.size() * sizeof(uint32_t);
    xcb_protocol_request_t request = {1, &g_damage, opcode, static_cast<uint8_t>(has_reply ? 0 : 1)};
    return xcb_send_request(c, has_reply ? XCB_REQUEST_CHECKED : 0, parts + 2, &request);
}

inline bool InitDamage(xcb_connection_t* c, uint8_t* first_event) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &g_damage);
    if (!ext || !ext->present) return false;
    *first_event = ext->first_event;
    xcb_void_cookie_t cookie{SendDamage(c, kDamageQueryVersion, {1, 1}, true)};
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c, cookie.sequence, &error);
    std::free(error);
    const bool ok = reply != nullptr;
    std::free(reply);
    return ok;
}

inline uint32_t CreateDamage(xcb_connection_t* c, xcb_window_t window, uint8_t level) {
    const uint32_t id = xcb_generate_id(c);
    SendDamage(c, kDamageCreate, {id, window, level}, false);
    return id;
}

// The viewable top-level window of the given size (the saver's), or 0.
inline xcb_window_t FindWindow(xcb_connection_t* c, xcb_window_t root, int width, int height) {
    xcb_window_t found = 0;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width == width && g->height == height)
            found = children[i];
        std::free(a);
        std::free(g);
    }
    std::free(tree);
    return found;
}

}  // namespace skenvara::bench
