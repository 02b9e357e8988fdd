#include "tests/support/window_manager.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/support/child_stop.h"

namespace skenvara::test {
namespace {

// True once a window manager that follows the desktop conventions has announced itself on the root.
bool ManagerAnnounced(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool announced = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return announced;
}

}  // namespace

WindowManager::WindowManager() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return;
    pid_ = pid;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (atom && !running_ && std::chrono::steady_clock::now() < end) {
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        running_ = ManagerAnnounced(c, root, atom->atom);
        if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::free(atom);
    xcb_disconnect(c);
}

WindowManager::~WindowManager() {
    StopChild(pid_);
}

bool WaitForInputFocus(uint32_t window, int timeout_ms) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    bool focused = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!xcb_connection_has_error(c) && !focused && std::chrono::steady_clock::now() < end) {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        focused = reply && reply->focus == window;
        std::free(reply);
        if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    xcb_disconnect(c);
    return focused;
}

}  // namespace skenvara::test
