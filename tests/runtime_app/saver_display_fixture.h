#pragma once
// The common ground of the made-saver display tests: a private 640 x 480 Xvfb, a connection to it, a
// scratch folder and the environment a saver started there runs with. A saver left running is ended (its
// stacks printed first when the test failed).
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/runtime_app/saver_process.h"

#include <X11/Xlib.h>

namespace skenvara::test {

class SaverOnXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);
        env_ = SaverEnvironment(server_.display(), dir_.path());
    }
    void TearDown() override {
        if (HasFailure()) PrintStacksIfRunning(saver_);
        KillAndReap(saver_);
        if (display_) XCloseDisplay(display_);
    }

    ScratchDir dir_;
    XvfbServer server_{640, 480};
    Display* display_ = nullptr;
    std::vector<std::string> env_;
    pid_t saver_ = -1;
};

}  // namespace skenvara::test
