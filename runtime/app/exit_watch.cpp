/*
 * Watches, on a thread of its own, for the signals and X events that end the screen saver, and
 * when one comes ends it in order: arms the ExitDeadline, lets go of any grab, takes the program's
 * windows off the screen and queues the end handler on the GUI thread. Other threads only post
 * requests (WatchRun, TakeInput, ReleaseInput, the destructor's stop) under request_mutex_ and
 * wake the thread through an eventfd; the thread copies them into wanted_ and alone touches the X
 * connection. Input rules are shared under rules_mutex_ and the end handler under end_mutex_.
 * Start must succeed before requests have any effect.
 */
#include "runtime/app/exit_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/app/exit_deadline.h"

namespace skenvara {

namespace {

// The signal handler's way out: one byte into a pipe that the watch's thread reads.
int g_signal_pipe[2] = {-1, -1};

// Runs in signal context, so it only writes one byte; the pipe is non-blocking, so a full pipe
// drops the byte instead of blocking the handler.
void OnEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

// Both descriptors are non-blocking, so the loop stops once read fails with nothing left; any
// number of wakes or signals collapse into one pass of the loop.
void Drain(int fd) {
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

// Keysyms (X11's keysymdef.h) that have a virtual-key number of their own.
constexpr uint32_t kXkSpace = 0x20, kXkReturn = 0xFF0D, kXkKpEnter = 0xFF8D, kXkEscape = 0xFF1B,
                   kXkF1 = 0xFFBE, kXkF24 = 0xFFD5;
constexpr int kVkF1 = 112;
constexpr int kVkNone = 0xFF;

// The toolkit's own double-click distance: presses further apart are two clicks.
constexpr int kDoubleClickDistance = 5;
// How often grabs that another client holds are asked for again.
constexpr int kGrabRetryMs = 50;

}  // namespace

// Maps a keysym to a Windows-style virtual-key number, for example F5 (0xFFC2) gives 112 + 4 =
// 116, and 'q' gives 'Q' (81), so a lower and an upper letter are the same key. Anything unlisted
// gives kVkNone.
int VirtualKeyOfKeysym(uint32_t keysym) {
    if (keysym == kXkReturn || keysym == kXkKpEnter) return 13;
    if (keysym == kXkEscape) return 27;
    if (keysym == kXkSpace) return 32;
    if (keysym >= kXkF1 && keysym <= kXkF24) return kVkF1 + static_cast<int>(keysym - kXkF1);
    if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return static_cast<int>(keysym);
    return kVkNone;
}

ExitWatch::ExitWatch(ExitDeadline* deadline, int deadline_ms)
    : deadline_(deadline), deadline_ms_(deadline_ms) {}

// The signal handlers go back to the default before the thread stops, so a signal that comes later
// no longer writes into a pipe that is about to be closed.
ExitWatch::~ExitWatch() {
    if (thread_.joinable()) {
        struct sigaction sa {};
        sa.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &sa, nullptr);
        ::sigaction(SIGINT, &sa, nullptr);
        {
            std::lock_guard lock(request_mutex_);
            request_.stop = true;
        }
        Wake();
        thread_.Join();
    }
    if (wake_fd_ >= 0) ::close(wake_fd_);
    for (int& fd : g_signal_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// The thread is started before the handlers are installed, so a signal always has a reader; on
// failure no handler is installed and the descriptors opened so far are closed by the destructor.
bool ExitWatch::Start() {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0 || ::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (!thread_.Start([this] { Loop(); })) return false;
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    return true;
}

void ExitWatch::SetEndHandler(QObject* receiver, std::function<void()> end) {
    std::lock_guard lock(end_mutex_);
    end_receiver_ = receiver;
    end_ = std::move(end);
}

// Only the first request that finds no connection uses own_base and host: once connected,
// TakeRequests no longer copies them.
void ExitWatch::WatchRun(uint32_t own_base, uint32_t host) {
    {
        std::lock_guard lock(request_mutex_);
        request_.run = true;
        request_.own_base = own_base;
        request_.host = host;
    }
    Wake();
}

// A ratio of zero or less is taken as 1, so the division in Handle never divides by zero or flips
// the sign.
void ExitWatch::TakeInput(InputRules rules, bool pointer, double ratio, int double_click_ms) {
    {
        std::lock_guard lock(rules_mutex_);
        rules_ = std::move(rules);
    }
    {
        std::lock_guard lock(request_mutex_);
        request_.input = true;
        request_.pointer = pointer;
        request_.ratio = ratio > 0 ? ratio : 1;
        request_.double_click_ms = double_click_ms;
    }
    Wake();
}

void ExitWatch::ReleaseInput() {
    {
        std::lock_guard lock(rules_mutex_);
        rules_ = {};
    }
    {
        std::lock_guard lock(request_mutex_);
        request_.input = false;
    }
    Wake();
}

// Each write adds one to the eventfd's counter, which makes it readable for the poll in Loop until
// Drain reads it back to zero.
void ExitWatch::Wake() {
    if (wake_fd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_fd_, &one, sizeof one);
}

// Copies the requests under the lock and acts on the copy without it, so no caller waits on the X
// round trips of Connect or Ungrab. A failed Connect leaves connection_ null, so the next wake
// tries again while run is requested.
void ExitWatch::TakeRequests() {
    Request now;
    {
        std::lock_guard lock(request_mutex_);
        now = request_;
    }
    if (now.run && !connection_) {
        wanted_.own_base = now.own_base;
        wanted_.host = now.host;
        Connect();
    }
    wanted_.run = now.run;
    wanted_.stop = now.stop;
    // Turning input off lets go of the grabs at once; turning it on is left to the Grab call in
    // the next pass of Loop.
    if (now.input != wanted_.input || now.pointer != wanted_.pointer) {
        wanted_.input = now.input;
        wanted_.pointer = now.pointer;
        if (!wanted_.input) Ungrab();
    }
    wanted_.ratio = now.ratio;
    wanted_.double_click_ms = now.double_click_ms;
}

// Each pass handles requests, retries grabs, empties the events already queued, flushes and only
// then blocks; poll waits kGrabRetryMs while a grab is still refused, else without a limit. A poll
// failure such as an interrupted call simply starts the pass again.
void ExitWatch::Loop() {
    while (true) {
        TakeRequests();
        if (wanted_.stop) break;
        bool grabs_pending = false;
        if (connection_) {
            if (wanted_.input && !ended_) grabs_pending = !Grab();
            // Last before waiting: the replies above may have brought events along, which the
            // connection keeps without its socket saying so.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                Handle(event);
                std::free(event);
            }
            xcb_flush(connection_);
        }
        pollfd fds[3] = {{g_signal_pipe[0], POLLIN, 0}, {wake_fd_, POLLIN, 0}, {-1, POLLIN, 0}};
        if (connection_) fds[2].fd = xcb_get_file_descriptor(connection_);
        if (::poll(fds, 3, grabs_pending ? kGrabRetryMs : -1) < 0) continue;
        if (fds[1].revents) Drain(wake_fd_);
        if (fds[0].revents) {
            Drain(g_signal_pipe[0]);
            End();
        }
        if (connection_ && xcb_connection_has_error(connection_)) {
            // The X server has gone: the saver's windows have gone with it.
            xcb_disconnect(connection_);
            connection_ = nullptr;
            End();
        }
    }
    if (connection_) {
        Ungrab();
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }
}

// The null display name makes xcb use DISPLAY. Watching the host's structure brings the
// DESTROY_NOTIFY that Handle turns into an end.
void ExitWatch::Connect() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    id_mask_ = setup->resource_id_mask;
    root_ = xcb_setup_roots_iterator(setup).data->root;
    // The daemon's window: its end is the saver's.
    if (wanted_.host && wanted_.host != root_) {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, wanted_.host, XCB_CW_EVENT_MASK, &mask);
    }
    ReadKeyboardMapping();
    xcb_flush(c);
}

void ExitWatch::ReadKeyboardMapping() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    min_keycode_ = setup->min_keycode;
    // The cast keeps the count in the request's 8-bit field: with keycodes 8 to 255 it is 248.
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, min_keycode_, count), nullptr);
    keysyms_.clear();
    keysyms_per_keycode_ = 0;
    if (!reply) return;
    keysyms_per_keycode_ = reply->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    keysyms_.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply));
    std::free(reply);
}

uint32_t ExitWatch::KeysymOf(uint8_t keycode) const {
    // The key's first symbol: the key itself, whatever the modifiers make it type.
    const size_t index = static_cast<size_t>(keycode - min_keycode_) * keysyms_per_keycode_;
    return keycode >= min_keycode_ && index < keysyms_.size() ? keysyms_[index] : 0;
}

void ExitWatch::MakeCatcher() {
    // Off every screen, outside the window manager's care: mapped at once (a grab needs a shown window),
    // never seen, and never made anew, whatever happens to the program's own windows.
    catcher_ = xcb_generate_id(connection_);
    // The values follow the order of the attribute bits: override-redirect first, then the event
    // mask.
    const uint32_t values[] = {
        1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, catcher_, root_, -16, -16, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection_, catcher_);
    // With the pointer held here, the cursor over the saver is this one: none.
    const xcb_pixmap_t empty = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, 1, empty, root_, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    const uint32_t zero = 0;
    xcb_create_gc(connection_, gc, empty, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(connection_, empty, gc, 1, &all);
    blank_cursor_ = xcb_generate_id(connection_);
    // The same all-zero pixmap serves as image and mask, so every pixel of the cursor is
    // transparent.
    xcb_create_cursor(connection_, blank_cursor_, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(connection_, gc);
    xcb_free_pixmap(connection_, empty);
}

// Returns true only when every grab wanted is held; a false result makes Loop ask again after
// kGrabRetryMs, and grabs already held are not asked for twice.
bool ExitWatch::Grab() {
    if (!catcher_) MakeCatcher();
    if (!keyboard_held_) {
        xcb_grab_keyboard_reply_t* reply =
            xcb_grab_keyboard_reply(connection_,
                                    xcb_grab_keyboard(connection_, 0, catcher_, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        keyboard_held_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
    }
    if (wanted_.pointer && !pointer_held_) {
        const uint16_t mask = XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS;
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, 0, catcher_, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_NONE, blank_cursor_, XCB_CURRENT_TIME),
            nullptr);
        pointer_held_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
    }
    return keyboard_held_ && (pointer_held_ || !wanted_.pointer);
}

// The catcher goes too, so the next Grab makes a new window and cursor.
void ExitWatch::Ungrab() {
    if (!connection_) return;
    if (keyboard_held_) xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    if (pointer_held_) xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    keyboard_held_ = pointer_held_ = false;
    if (catcher_) xcb_destroy_window(connection_, catcher_);
    if (blank_cursor_) xcb_free_cursor(connection_, blank_cursor_);
    catcher_ = 0;
    blank_cursor_ = 0;
    xcb_flush(connection_);
}

void ExitWatch::Handle(const xcb_generic_event_t* event) {
    // The top bit of response_type only marks events sent by another client, so it is masked off
    // before the switch.
    switch (event->response_type & 0x7F) {
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const int vk = VirtualKeyOfKeysym(KeysymOf(key->detail));
            const bool alt = (key->state & XCB_MOD_MASK_1) != 0;
            Judge([&](const InputRules& rules) { return rules.key && rules.key(vk, alt); });
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            // Root coordinates are divided by the ratio: with ratio 2, root_x 301 gives
            // floor(150.5) = 150.
            const int x = static_cast<int>(std::floor(motion->root_x / wanted_.ratio));
            const int y = static_cast<int>(std::floor(motion->root_y / wanted_.ratio));
            Judge([&](const InputRules& rules) { return rules.move && rules.move(x, y); });
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
            // Buttons 4 and up are the wheel's turns, not presses.
            if (press->detail < 1 || press->detail > 3) break;
            // Two presses of the same button within double_click_ms and five pixels count as one
            // double click: presses at 1000 ms and 1300 ms with a 400 ms setting give twice =
            // true. Setting the last button to 0 after a double click keeps the third press from
            // matching, since only buttons 1 to 3 get here.
            const bool twice =
                press->detail == last_press_button_ &&
                press->time - last_press_time_ <= static_cast<uint32_t>(wanted_.double_click_ms) &&
                std::abs(press->root_x - last_press_x_) <= kDoubleClickDistance &&
                std::abs(press->root_y - last_press_y_) <= kDoubleClickDistance;
            // The third press of three quick ones begins a new double click.
            last_press_button_ = twice ? 0 : press->detail;
            last_press_time_ = press->time;
            last_press_x_ = press->root_x;
            last_press_y_ = press->root_y;
            Judge([&](const InputRules& rules) { return rules.button && rules.button(twice); });
            break;
        }
        case XCB_MAPPING_NOTIFY:
            ReadKeyboardMapping();
            break;
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            if (wanted_.host && destroyed->window == wanted_.host) End();
            break;
        }
        case XCB_MAP_NOTIFY: {
            // After the end, a window that the GUI thread still shows goes again at once.
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (ended_ && IsOwn(mapped->window)) {
                xcb_unmap_window(connection_, mapped->window);
                xcb_flush(connection_);
            }
            break;
        }
        default:
            break;
    }
}

// The rule is asked while rules_mutex_ is held, so TakeInput or ReleaseInput cannot swap the rules
// during the call; End runs after the lock is released.
void ExitWatch::Judge(const std::function<bool(const InputRules&)>& ask) {
    if (ended_) return;
    bool end = false;
    {
        std::lock_guard lock(rules_mutex_);
        end = ask(rules_);
    }
    if (end) End();
}

// Runs only on the watch thread, and only once, whichever of the signal, a lost X server, the
// host's destruction or an input rule comes first.
void ExitWatch::End() {
    if (ended_.exchange(true)) return;
    // The bound on the rest first (it waits on nothing), then off the screen, and last the request to the
    // GUI thread, which may not take it for a while.
    if (deadline_) deadline_->Arm(deadline_ms_);
    if (connection_) {
        Ungrab();
        HideOwnChildren(root_);
        if (wanted_.host && wanted_.host != root_) HideOwnChildren(wanted_.host);
        xcb_flush(connection_);
    }
    std::lock_guard lock(end_mutex_);
    // The queued call runs later on the receiver's thread; holding end_mutex_ keeps SetEndHandler
    // from changing the handler in the meantime.
    if (end_receiver_ && end_) QMetaObject::invokeMethod(end_receiver_, end_, Qt::QueuedConnection);
}

// A window is the program's own when its id, without the per-client bits of id_mask_, equals
// own_base; before WatchRun nothing counts as own.
bool ExitWatch::IsOwn(xcb_window_t window) const {
    return wanted_.run && (window & ~id_mask_) == wanted_.own_base;
}

void ExitWatch::HideOwnChildren(xcb_window_t parent) {
    // Told of the windows that are shown here from now on, to take them down as well.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, parent), nullptr);
    if (!attributes) return;
    // The client's existing mask on the parent is kept, so the host's STRUCTURE_NOTIFY stays, and
    // substructure events add the MAP_NOTIFY that Handle unmaps after the end.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(connection_, parent, XCB_CW_EVENT_MASK, &mask);
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    // Only direct children are looked at; a window inside another window of the program goes down
    // with its parent.
    for (int i = 0; i < count; ++i)
        if (IsOwn(children[i])) xcb_unmap_window(connection_, children[i]);
    std::free(tree);
}

}  // namespace skenvara
