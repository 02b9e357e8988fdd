/*
 * Starts openbox as a child process and, over an xcb connection of its own, polls the X server
 * until the manager announces itself through _NET_SUPPORTING_WM_CHECK on the root and then maps a
 * probe window, setting WM_STATE on it; running_ keeps that outcome and the destructor hands pid_
 * to StopChild. WaitForInputFocus and WaitForWindowManager poll in the same way, each on a
 * connection it opens and closes itself. The small helpers free each reply they get.
 */
#include "tests/support/window_manager.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_stop.h"
#include "tests/support/wait_until.h"

namespace skenvara::test {
namespace {

// True once a window manager that follows the desktop conventions has announced itself on the root.
bool ManagerAnnounced(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    // One 32-bit value of type WINDOW is asked for, which is all the check property holds.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    // The length is in bytes, so 4 means the root holds one window id under the check atom.
    const bool announced = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return announced;
}

// With only_if_exists 0 the server makes the atom if it has none yet; a failed request gives
// XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool HasProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
    // A missing property comes back with type NONE, and any other type counts as present.
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
}

// The manager announces itself early in its start, and openbox drops a window's map request that comes
// before it reads its events (often, on a loaded machine: the window then never shows). A probe window,
// asked again to map until the manager has taken it (WM_STATE set), shows that new windows are handled.
bool ManagerTakesWindows(xcb_connection_t* c, xcb_window_t root, std::chrono::steady_clock::time_point end) {
    const xcb_atom_t wm_state = Atom(c, "WM_STATE");
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    bool taken = false;
    // Starts at now, so the first map request goes out on the first pass.
    auto next_map = std::chrono::steady_clock::now();
    while (!taken && std::chrono::steady_clock::now() < end) {
        if (std::chrono::steady_clock::now() >= next_map) {
            xcb_map_window(c, probe);
            // Asks again every 500 ms, in case the manager drops a request sent before it reads
            // its events; checks run every 20 ms in between.
            next_map += std::chrono::milliseconds(500);
        }
        taken = HasProperty(c, probe, wm_state);
        if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The probe is destroyed whether or not it was taken, and the flush sends that request before
    // the caller disconnects.
    xcb_destroy_window(c, probe);
    xcb_flush(c);
    return taken;
}

}  // namespace

WindowManager::WindowManager(const std::string& display) {
    // The child's environment is made before the fork: other threads of the test may be running.
    std::vector<std::string> environment;
    // Inherited DISPLAY entries are dropped only when a display is given; for ":5" the child gets
    // every other variable plus DISPLAY=:5.
    for (char** e = environ; *e; ++e)
        if (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0) environment.emplace_back(*e);
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    // envp points into the strings of environment, which stay alive until execvpe.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
        ::execvpe("openbox", argv, envp.data());
        ::_exit(127);
    }
    // A failed fork leaves pid_ at -1 and running_ false, so ok() is false.
    if (pid < 0) return;
    pid_ = pid;
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    // xcb_connect returns a connection object even on failure, and it must still be disconnected;
    // pid_ stays set, so the destructor still stops openbox.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The 20 s deadline is shared by this loop and by ManagerTakesWindows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool announced = false;
    while (check != XCB_ATOM_NONE && !announced && std::chrono::steady_clock::now() < end) {
        int status;
        // A child that has already exited is reaped here, and pid_ goes back to -1 so the
        // destructor does not stop a process that is gone.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        announced = ManagerAnnounced(c, root, check);
        if (!announced) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The probe check runs only after the announcement, and only with whatever time is left before
    // the same deadline.
    running_ = announced && ManagerTakesWindows(c, root, end);
    xcb_disconnect(c);
}

WindowManager::~WindowManager() {
    StopChild(pid_);
}

bool WaitForInputFocus(uint32_t window, int timeout_ms) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool focused = false;
    WaitUntil(
        [&] {
            // A broken connection ends the wait at once, with focused still false.
            if (xcb_connection_has_error(c)) return true;
            xcb_get_input_focus_reply_t* reply =
                xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
            focused = reply && reply->focus == window;
            std::free(reply);
            return focused;
        },
        std::chrono::milliseconds(timeout_ms), std::chrono::milliseconds(10));
    xcb_disconnect(c);
    return focused;
}

bool WaitForWindowManager(int timeout_ms) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // A client message with all data zero, sent to the root under the substructure masks, where a
    // manager listens for requests.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Flushed so the request has gone out before the polling starts.
    xcb_flush(c);
    bool answered = false;
    WaitUntil(
        [&] {
            answered = !xcb_connection_has_error(c) && HasProperty(c, probe, extents);
            // Ends the wait early when the connection fails, and answered is then false.
            return answered || xcb_connection_has_error(c);
        },
        std::chrono::milliseconds(timeout_ms));
    xcb_destroy_window(c, probe);
    xcb_disconnect(c);
    return answered;
}

}  // namespace skenvara::test
