// MATE's screen saver in a bare Debian 12 root that has it but nothing of the builder's libraries
// (tests/portable/make_root.sh mate). A per-user install is not shown there: the installer says so
// (exit 3) with the command that links the saver into MATE's folder. The test runs that command as root,
// installs again (now exit 0, MATE lists it), chooses the theme through MATE's own settings, starts the
// daemon on the user's session bus and activates it: the saver, run from MATE's folder with the libraries
// the installer carried, shows the scene inside MATE's window, and a key ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/portable/bare_root.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

constexpr uint32_t kScene = 0x30A050;
constexpr std::chrono::milliseconds kPoll(100);

class PortableMateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        bool unavailable = false;
        if (!root_.Start("640x480x24", &why, &unavailable, "mate")) {
            if (unavailable) GTEST_SKIP() << "no bare root (the Debian mirror cannot be reached): " << why;
            FAIL() << why;
        }
        const std::string home = BareRoot::kHome;
        env_ = {"DISPLAY=" + root_.display_name(), "XDG_RUNTIME_DIR=" + home + "/.run",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home + "/.run/bus", "GSETTINGS_BACKEND=keyfile",
                "NO_AT_BRIDGE=1"};
        bus_ = root_.SpawnAsUser({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nosyslog",
                                  "--address=unix:path=" + home + "/.run/bus"},
                                 env_);
        ASSERT_GT(bus_, 0);
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(root_.path() + home + "/.run/bus"); },
                              std::chrono::seconds(20), kPoll));
    }
    void TearDown() override {
        KillAndReap(daemon_);
        KillAndReap(bus_);
    }
    // Runs `argv` in the root as the user with the session's environment.
    int AsUser(std::vector<std::string> argv, std::string* out = nullptr) {
        std::vector<std::string> command = {"/usr/bin/env"};
        command.insert(command.end(), env_.begin(), env_.end());
        command.insert(command.end(), argv.begin(), argv.end());
        std::string ignored;
        return root_.AsUser(command, out ? out : &ignored);
    }
    std::string Query() {
        std::string out;
        AsUser({"/usr/bin/mate-screensaver-command", "--query"}, &out);
        return out;
    }

    BareRoot root_;
    std::vector<std::string> env_;
    pid_t bus_ = -1, daemon_ = -1;
};

TEST_F(PortableMateTest, TheLinkedSaverShowsTheSceneInMateAndAKeyEndsIt) {
    ScratchDir folder;
    SceneBuilder scene;
    scene.Cls(kScene);
    scene.Wait(60000);
    const std::string project = folder / "mate.vdq";
    scene.Save(project);
    const std::string installer = root_.MakeInstaller(project, "Mate");
    ASSERT_FALSE(installer.empty());
    std::string said;
    // Listed nowhere yet: installed, but no host shows it.
    ASSERT_EQ(AsUser({installer, "--install"}, &said), 3) << said;
    const std::string marker = "\n    sudo ";
    const size_t at = said.find(marker);
    ASSERT_NE(at, std::string::npos) << said;
    const std::string command = said.substr(at + marker.size(), said.find('\n', at + 1) - at - marker.size());
    std::string out;
    ASSERT_EQ(RunCommand({"/usr/sbin/chroot", root_.path(), "/bin/sh", "-c", command}, &out), 0)
        << command << ": " << out;
    ASSERT_EQ(AsUser({installer, "--install"}, &said), 0) << said;
    EXPECT_NE(said.find("MATE's screen saver lists it"), std::string::npos) << said;

    // MATE names a theme by its entry's file name under "screensavers-"; no lock, so a key ends it.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"mode", "single"}, {"themes", "['screensavers-skenvara-Mate']"}, {"lock-enabled", "false"}})
        ASSERT_EQ(AsUser({"/usr/bin/gsettings", "set", "org.mate.screensaver", key, value}, &out), 0) << out;
    daemon_ = root_.SpawnAsUser({"/usr/bin/mate-screensaver", "--no-daemon"}, env_);
    ASSERT_GT(daemon_, 0);
    ASSERT_TRUE(WaitUntil([&] { return Query().find("is inactive") != std::string::npos; },
                          std::chrono::seconds(30), kPoll))
        << "mate-screensaver did not answer: " << Query();
    Display* display = root_.display();
    const unsigned long root_window = DefaultRootWindow(display);
    EXPECT_NE(ScreenPixel(display, root_window, 320, 240), kScene);

    ASSERT_EQ(AsUser({"/usr/bin/mate-screensaver-command", "--activate"}, &out), 0) << out;
    EXPECT_TRUE(WaitForPixels(display, root_window, {{320, 240, kScene}, {5, 5, kScene}}, 60000))
        << std::hex << ScreenPixel(display, root_window, 320, 240);
    // Run from MATE's folder, by the name MATE gives it.
    EXPECT_TRUE(ProcessRunsWith("Mate.scr"));

    ASSERT_EQ(
        RunCommand({"/usr/bin/env", "DISPLAY=" + root_.display_name(), "/usr/bin/xdotool", "key", "a"}, &out),
        0)
        << out;
    EXPECT_TRUE(WaitUntil([&] { return Query().find("is inactive") != std::string::npos; },
                          std::chrono::seconds(20), kPoll))
        << Query();
    EXPECT_TRUE(WaitUntil([&] { return !ProcessRunsWith("Mate.scr"); }, std::chrono::seconds(20), kPoll))
        << "the saver still runs";
}

}  // namespace
}  // namespace skenvara::test
