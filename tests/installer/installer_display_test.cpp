// End to end under a real X server: the sample's installer, run as an unprivileged user, registers the
// screen saver; xscreensaver (which refuses to run savers as root) started as that user and told to show
// it by number shows the scene's pixels; after xscreensaver-settings rewrote ~/.xscreensaver, removing
// still takes out the entry and the selection.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "make/install/xscreensaver_file.h"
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
        home_ = dir_ / HomeName();
        ASSERT_EQ(::mkdir(home_.c_str(), 0755), 0);
        // No fading and no locking: the saver's window shows at once and nothing asks for a password.
        WriteFile(home_ + "/.xscreensaver",
                  "fade:\t\tFalse\nunfade:\t\tFalse\nlock:\t\tFalse\nsplash:\t\tFalse\n");
        for (const std::string& path : {home_, home_ + "/.xscreensaver"})
            ASSERT_EQ(::chown(path.c_str(), user->pw_uid, grp->gr_gid), 0);
        env_ = {"DISPLAY=" + server_.display(), "HOME=" + home_, "USER=nobody", "LOGNAME=nobody",
                std::string("DBUS_SESSION_BUS_ADDRESS=") + kNoSessionBusAddress};
    }
    // A blank and a quote: the daemon's shell must still find the saver, whose path is then quoted.
    virtual const char* HomeName() const { return "nobody's home"; }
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
    // As large as xscreensaver-settings' main window wants to be.
    XvfbServer server_{1024, 768};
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

// xscreensaver-settings rewrites the whole file when the user changes anything: the entry spread over
// three lines with "--root", the system-wide list merged in. Removing finds the entry all the same, puts
// the selection back while it is on the screen saver, and leaves the user's choice of another one alone;
// installing again adds no second entry. The home is one whose paths need no quotes, as most are.
class InstallerSettingsDisplayTest : public InstallerDisplayTest {
protected:
    const char* HomeName() const override { return "nobody"; }
};

TEST_F(InstallerSettingsDisplayTest, RemovingAfterTheSettingsProgramRewroteTheFile) {
    for (const char* tool : {"/usr/bin/xscreensaver-settings", "/usr/bin/xdotool"}) {
        if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string list = home_ + "/.xscreensaver";
    const std::string saver = home_ + "/.local/share/skenvara/savers/Sample.scr";
    auto read = [&] {
        auto parsed = ReadXscreensaverList(ReadFile(list));
        EXPECT_TRUE(parsed) << ReadFile(list);
        return parsed.value_or(XscreensaverList{});
    };
    auto ours = [&](const XscreensaverList& l) {
        return std::count_if(l.programs.begin(), l.programs.end(),
                             [&](const std::string& c) { return c.find(saver) != std::string::npos; });
    };
    auto change_settings = [&](const char* action) {
        const int status = RunToExit({SKENVARA_SETTINGS_DRIVER, server_.display(), home_, action, "setpriv",
                                      "--reuid=nobody", "--regid=nogroup", "--clear-groups"},
                                     {}, 120000);
        ASSERT_EQ(status, 0) << action << ": " << ReadFile(home_ + "/settings.log");
        ASSERT_NE(ReadFile(list).find("# Written by xscreensaver-settings"), std::string::npos);
    };

    ASSERT_EQ(AsNobody({run_, "--install"}), 0);
    ASSERT_NO_FATAL_FAILURE(change_settings("blank-after"));
    const XscreensaverList rewritten = read();
    ASSERT_EQ(ours(rewritten), 1);
    ASSERT_GT(rewritten.programs.size(), 10u) << "the system-wide list is merged in";
    ASSERT_EQ(AsNobody({run_, "--install"}), 0);
    EXPECT_EQ(read().programs, rewritten.programs) << "no second entry";
    ASSERT_EQ(AsNobody({run_, "--remove"}), 0);
    XscreensaverList removed = read();
    EXPECT_EQ(ours(removed), 0);
    EXPECT_EQ(removed.programs.size(), rewritten.programs.size() - 1);
    // The file had neither before the install: the daemon's defaults apply again.
    EXPECT_EQ(removed.mode, "");
    EXPECT_FALSE(removed.selected);
    EXPECT_NE(::access(saver.c_str(), F_OK), 0);

    ASSERT_EQ(AsNobody({run_, "--install"}), 0);
    ASSERT_NO_FATAL_FAILURE(change_settings("select-next"));
    const XscreensaverList other = read();
    ASSERT_TRUE(other.selected);
    const std::string chosen = other.programs.at(static_cast<size_t>(*other.selected));
    ASSERT_EQ(chosen.find(saver), std::string::npos) << "another screen saver was chosen";
    ASSERT_EQ(AsNobody({run_, "--remove"}), 0);
    removed = read();
    EXPECT_EQ(ours(removed), 0);
    EXPECT_EQ(removed.mode, "one");
    ASSERT_TRUE(removed.selected);
    EXPECT_EQ(removed.programs.at(static_cast<size_t>(*removed.selected)), chosen);
}

}  // namespace
}  // namespace skenvara::test
