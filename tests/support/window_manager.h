#pragma once
// A window manager (openbox) on the display that DISPLAY names, for display tests that need what a desktop
// does: focus given to new windows, modal dialogs activated, title bars.
#include <sys/types.h>

namespace skenvara::test {

class WindowManager {
public:
    // Starts openbox and waits until it has taken the screen (its check window on the root).
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ok() const { return running_; }

private:
    pid_t pid_ = -1;
    bool running_ = false;
};

}  // namespace skenvara::test
