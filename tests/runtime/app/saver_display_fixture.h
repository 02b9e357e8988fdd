#pragma once
// The common ground of the made-saver display tests: a private 640 x 480 Xvfb, a connection to it, a
// scratch folder and the environment a saver started there runs with. A saver left running is ended (its
// stacks printed first when the test failed). Xlib is left to the tests, to include after everything else.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"

namespace skenvara::test {

class SaverOnXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = OpenDisplay(server_.display());
        ASSERT_NE(display_, nullptr);
        env_ = SaverEnvironment(server_.display(), dir_.path());
    }
    void TearDown() override {
        if (HasFailure()) PrintStacksIfRunning(saver_);
        KillAndReap(saver_);
        CloseDisplay(display_);
    }

    unsigned long root() const { return RootOf(display_); }
    // "<name>.scr" in the scratch folder, made from `scene`; "" when it could not be made.
    std::string Make(SceneBuilder& scene, const char* name) {
        const std::string project = dir_.path() + "/" + name + ".vdq";
        scene.Save(project);
        return MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), name);
    }

    ScratchDir dir_;
    XvfbServer server_{640, 480};
    _XDisplay* display_ = nullptr;
    std::vector<std::string> env_;
    pid_t saver_ = -1;
};

// The same for savers that show pages and movies.
class SaverWithPagesOnXvfbTest : public SaverOnXvfbTest {
protected:
    void SetUp() override {
        SaverOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        const std::vector<std::string> web = WebEnvironment();
        env_.insert(env_.end(), web.begin(), web.end());
    }
    // The environment of such a saver on `display`.
    std::vector<std::string> EnvFor(const std::string& display) const {
        std::vector<std::string> env = SaverEnvironment(display, dir_.path());
        const std::vector<std::string> web = WebEnvironment();
        env.insert(env.end(), web.begin(), web.end());
        return env;
    }
};

}  // namespace skenvara::test
