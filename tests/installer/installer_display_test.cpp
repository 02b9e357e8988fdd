// End to end under a real X server: the sample's installer, run as an unprivileged user, registers the
// screen saver; xscreensaver (which refuses to run savers as root) started as that user and told to show
// it by number shows the scene's pixels.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/installer/installer_fixture.h"
#include "tests/support/no_session_bus.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

constexpr uint32_t kSampleBackground = 0x000040;  // the sample scene's first Cls

class InstallerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool :
             {"/usr/bin/xscreensaver", "/usr/bin/xscreensaver-command", "/usr/bin/setpriv"}) {
            if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
        }
        const passwd* user = ::getpwnam("nobody");
        const group* grp = ::getgrnam("nogroup");
        ASSERT_TRUE(user && grp);
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        run_ = MakeSampleInstaller(dir_.path(), "Sample");
        ASSERT_FALSE(run_.empty());
        home_ = dir_ / "nobody's home";
        ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
        // No fading and no locking: the saver's window shows at once and nothing asks for a password.
        WriteFile(home_ + "/.xscreensaver",
                  "fade:\t\tFalse\nunfade:\t\tFalse\nlock:\t\tFalse\nsplash:\t\tFalse\n");
        for (const std::string& path : {home_, home_ + "/.xscreensaver"})
            ASSERT_EQ(::chown(path.c_str(), user->pw_uid, grp->gr_gid), 0);
        env_ = {"DISPLAY=" + server_.display(), "HOME=" + home_, "USER=nobody", "LOGNAME=nobody",
                std::string("DBUS_SESSION_BUS_ADDRESS=") + kNoSessionBusAddress};
    }
    void TearDown() override {
        if (daemon_ > 0) {
            AsNobody({"/usr/bin/xscreensaver-command", "-exit"});
            KillAndReap(daemon_);
        }
        if (display_) XCloseDisplay(display_);
    }
    std::vector<std::string> Nobody(std::vector<std::string> argv) const {
        argv.insert(argv.begin(),
                    {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
        return argv;
    }
    int AsNobody(const std::vector<std::string>& argv) { return RunToExit(Nobody(argv), env_); }

    ScratchDir dir_;
    XvfbServer server_{640, 480};
    Display* display_ = nullptr;
    std::string run_, home_;
    std::vector<std::string> env_;
    pid_t daemon_ = -1;
};

TEST_F(InstallerDisplayTest, XscreensaverShowsTheInstalledSceneWhenSelected) {
    ASSERT_EQ(AsNobody({run_, "--install"}), 0);
    const std::string list = ReadFile(home_ + "/.xscreensaver");
    ASSERT_NE(list.find("selected:\t0"), std::string::npos) << list;

    daemon_ = Spawn(Nobody({"/usr/bin/xscreensaver", "-no-splash"}), env_);
    ASSERT_GT(daemon_, 0);
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        up = AsNobody({"/usr/bin/xscreensaver-command", "-version"}) == 0;
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(up) << "xscreensaver did not answer";
    const unsigned long root = DefaultRootWindow(display_);
    EXPECT_NE(ScreenPixel(display_, root, 630, 470), kSampleBackground)
        << "the scene shows before it is selected";
    // "-select" counts from 1; the list file counts from 0.
    ASSERT_EQ(AsNobody({"/usr/bin/xscreensaver-command", "-select", "1"}), 0);
    EXPECT_TRUE(
        WaitForPixels(display_, root, {{630, 470, kSampleBackground}, {5, 5, kSampleBackground}}, 30000))
        << std::hex << ScreenPixel(display_, root, 630, 470);
}

}  // namespace
}  // namespace skenvara::test
