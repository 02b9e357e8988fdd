#pragma once
// A window manager (openbox) on the display that DISPLAY names, for display tests that need what a desktop
// does: focus given to new windows, modal dialogs activated, title bars.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace skenvara::test {

class WindowManager {
public:
    // Starts openbox on `display` (by default the one DISPLAY names) and waits until it has taken the
    // screen (its check window on the root) and manages new windows.
    explicit WindowManager(const std::string& display = "");
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ok() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

// Waits up to `timeout_ms` until the X server's input focus is on `window` (on the display DISPLAY names).
// The toolkit counts a modal dialog active as soon as it shows, before the window manager has moved the
// focus to it; keys typed in between go to the window that still has it.
bool WaitForInputFocus(uint32_t window, int timeout_ms);

// Waits up to `timeout_ms` until the window manager has handled every event the X server gave it before
// this call (a click a test just made, say): it asks the manager for a probe window's frame extents and
// waits for its answer, which comes after the manager has read what was queued before the request.
bool WaitForWindowManager(int timeout_ms);

}  // namespace skenvara::test
