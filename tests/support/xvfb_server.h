#pragma once
// A private X server for the display tests: Xvfb on a display number it picks itself, stopped at the end.
#include <sys/types.h>

#include <string>

namespace skenvara::test {

class XvfbServer {
public:
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    bool ok() const { return pid_ > 0; }
    // ":N", or "" when the server did not come up.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace skenvara::test
