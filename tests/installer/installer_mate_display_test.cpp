// End to end with MATE's screen saver under a real X server. MATE runs only programs in its own folders, so
// the sample's installer writes the desktop entry and says which command an administrator runs to link the
// saver there; the test runs that command (as root), chooses the theme through MATE's own settings (the
// keyfile back end, in a folder of the test's own), starts the daemon on a private session bus and
// activates it: the saver runs inside MATE's window, whose pixels show the scene, and a key ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "tests/installer/installer_fixture.h"
#include "tests/support/read_file.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

constexpr uint32_t kSampleBackground = 0x000040;  // the sample scene's first Cls
constexpr char kMateFolder[] = "/usr/lib/mate-screensaver/mate-screensaver";
// Asking the daemon or reading /proc is a process or a folder scan: not every few milliseconds.
constexpr std::chrono::milliseconds kPoll(50);

class InstallerMateDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"/usr/bin/mate-screensaver", "/usr/bin/mate-screensaver-command",
                                 "/usr/bin/gsettings", "/usr/bin/dbus-daemon", "/usr/bin/xdotool"}) {
            if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
        display_ = XOpenDisplay(server_.display().c_str());
        ASSERT_NE(display_, nullptr);
        if (::access(kMateFolder, W_OK) != 0) GTEST_SKIP() << "cannot write to " << kMateFolder;
        // A name of this run's own: the folder is the machine's.
        name_ = "SkenvaraTest" + std::to_string(::getpid());
        run_ = MakeSampleInstaller(dir_.path(), name_);
        ASSERT_FALSE(run_.empty());
        home_ = dir_ / "home";
        ASSERT_EQ(::mkdir(home_.c_str(), 0700), 0);
        const std::string bus_socket = dir_ / "bus";
        bus_ = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nosyslog",
                      "--address=unix:path=" + bus_socket},
                     {});
        ASSERT_GT(bus_, 0);
        ASSERT_TRUE(WaitUntil([&] { return ::access(bus_socket.c_str(), F_OK) == 0; },
                              std::chrono::seconds(10), kPoll));
        // The web engine's sandbox refuses root; accessibility would start a bus of its own.
        env_ = {"DISPLAY=" + server_.display(),
                "HOME=" + home_,
                "XDG_DATA_HOME=" + home_ + "/.local/share",
                "XDG_CONFIG_HOME=" + home_ + "/.config",
                "XDG_CACHE_HOME=" + home_ + "/.cache",
                "GSETTINGS_BACKEND=keyfile",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus_socket,
                "NO_AT_BRIDGE=1",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=0",
                "QTWEBENGINE_DISABLE_SANDBOX=1"};
    }
    void TearDown() override {
        if (!name_.empty()) ::unlink((std::string(kMateFolder) + "/" + name_ + ".scr").c_str());
        if (daemon_ > 0) KillAndReap(daemon_);
        if (bus_ > 0) KillAndReap(bus_);
        if (display_) XCloseDisplay(display_);
    }
    int Run(const std::vector<std::string>& argv) { return RunToExit(argv, env_); }
    int Set(const std::string& key, const std::string& value) {
        return Run({"/usr/bin/gsettings", "set", "org.mate.screensaver", key, value});
    }
    std::string Query() {
        std::string out;
        RunAndRead({"/usr/bin/mate-screensaver-command", "--query"}, env_, dir_ / "query.txt", &out);
        return out;
    }

    ScratchDir dir_;
    XvfbServer server_{800, 600};
    Display* display_ = nullptr;
    std::string name_, run_, home_;
    std::vector<std::string> env_;
    pid_t bus_ = -1, daemon_ = -1;
};

TEST_F(InstallerMateDisplayTest, TheAdministratorsLinkShowsTheSceneInMateAndAKeyEndsIt) {
    std::string said;
    ASSERT_EQ(RunAndRead({run_, "--install"}, env_, dir_ / "install.txt", &said), 0) << said;
    const std::string entry =
        home_ + "/.local/share/applications/screensavers/skenvara-" + name_ + ".desktop";
    ASSERT_NE(ReadFile(entry).find("\nExec=\"" + name_ + ".scr\" -root\n"), std::string::npos)
        << ReadFile(entry);
    // The command stands on a line of its own.
    const std::string marker = "\n    sudo ";
    const size_t sudo = said.find(marker);
    ASSERT_NE(sudo, std::string::npos) << said;
    const std::string command =
        said.substr(sudo + marker.size(), said.find('\n', sudo + 1) - sudo - marker.size());
    ASSERT_EQ(Run({"/bin/sh", "-c", command}), 0) << command;
    ASSERT_EQ(RunAndRead({run_, "--install"}, env_, dir_ / "install.txt", &said), 0) << said;
    EXPECT_NE(said.find("MATE's screen saver lists it"), std::string::npos) << said;
    // MATE names a theme by its entry's file name under "screensavers-"; no lock, so a key ends it.
    ASSERT_EQ(Set("mode", "single"), 0);
    ASSERT_EQ(Set("themes", "['screensavers-skenvara-" + name_ + "']"), 0);
    ASSERT_EQ(Set("lock-enabled", "false"), 0);

    daemon_ = Spawn({"/usr/bin/mate-screensaver", "--no-daemon"}, env_);
    ASSERT_GT(daemon_, 0);
    ASSERT_TRUE(WaitUntil([&] { return Query().find("is inactive") != std::string::npos; },
                          std::chrono::seconds(20), kPoll))
        << "mate-screensaver did not answer: " << Query();
    const unsigned long root = DefaultRootWindow(display_);
    EXPECT_NE(ScreenPixel(display_, root, 400, 300), kSampleBackground);
    // MATE starts it by its bare name, looked up in its folder.
    const std::string saver = name_ + ".scr";

    ASSERT_EQ(Run({"/usr/bin/mate-screensaver-command", "--activate"}), 0);
    EXPECT_TRUE(
        WaitForPixels(display_, root, {{400, 300, kSampleBackground}, {5, 5, kSampleBackground}}, 30000))
        << std::hex << ScreenPixel(display_, root, 400, 300);
    EXPECT_TRUE(ProcessRunsWith(saver));

    ASSERT_EQ(Run({"/usr/bin/xdotool", "key", "a"}), 0);
    EXPECT_TRUE(WaitUntil([&] { return Query().find("is inactive") != std::string::npos; },
                          std::chrono::seconds(20), kPoll))
        << Query();
    EXPECT_TRUE(WaitUntil([&] { return !ProcessRunsWith(saver); }, std::chrono::seconds(20), kPoll))
        << "the saver still runs";
}

}  // namespace
}  // namespace skenvara::test
