// Made savers under Xvfb asked to end while their GUI thread is busy elsewhere: a key while that thread is
// held (the test stops that one thread of the saver), the first start on a machine (which measures the
// machine for a second), a signal or the end of the daemon's window while a long scene loads. The window
// goes at once, the process ends within its deadline with exit code 0, and a saver ended during its
// start-up never shows a window. The times from the ask to the window's end and the process's are printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "engine/commands/image_text.h"
#include "tests/runtime/app/saver_display_fixture.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

using namespace std::chrono;

constexpr uint32_t kBlue = 0x2040C0, kRed = 0xE00000;

long MsSince(steady_clock::time_point start) {
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Stops the main thread of the child `pid` (the saver's GUI thread) and nothing else, through ptrace, for
// as long as this object lives or until the process ends.
class HeldGuiThread {
public:
    explicit HeldGuiThread(pid_t pid) {
        if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) return;
        int status = 0;
        held_ = ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 &&
                ::waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status);
    }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// Whether `folder`'s machine calibration record holds a count.
bool CalibrationStored(const std::string& folder) {
    std::ifstream file(folder + "/config/Velquorin/Screen Saver.ini");
    std::stringstream text;
    text << file.rdbuf();
    return std::regex_search(text.str(), std::regex("(^|\n)Times=[1-9]"));
}

using SaverEndDisplayTest = SaverWithPagesOnXvfbTest;

// The first page's web engine starts on the GUI thread and holds it for up to seconds: a key at a random
// moment of that start, with the GUI thread stopped there for good, still takes the window down and ends
// the process.
TEST_F(SaverEndDisplayTest, AKeyEndsTheSaverWhileItsGuiThreadIsHeld) {
    SceneBuilder scene;
    scene.Cls(kBlue);
    scene.EmbeddedPage(100, 100, 200, 150, ColourPage(kRed));
    scene.Wait(60000);
    const std::string scr = Make(scene, "Held");
    ASSERT_FALSE(scr.empty());
    const unsigned seed = std::random_device{}();
    std::printf("moments from seed %u\n", seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        saver_ = Spawn({scr, "/s"}, env_);
        ASSERT_GT(saver_, 0);
        ASSERT_TRUE(WaitForGrab(display_, SaverGrab::kKeyboard, 60000));
        ASSERT_TRUE(WaitForPixel(display_, root(), 10, 10, kBlue, 60000));
        std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        const HeldGuiThread held(saver_);
        if (!held.held()) GTEST_SKIP() << "ptrace is not allowed here";
        const Ending e = EndOnKey(std::exchange(saver_, -1), display_, env_, 10000);
        std::printf("GUI thread held: window gone %ld ms and process ended %ld ms after the key\n",
                    e.window_ms, e.exit_ms);
        EXPECT_TRUE(e.clean()) << "status " << e.status;
    }
}

// A fresh home: the machine is measured (a second of counting) only after the first frame, and a key right
// after that frame ends the saver as soon as on any later start.
TEST_F(SaverEndDisplayTest, TheFirstStartMeasuresTheMachineAfterItsFirstFrame) {
    SceneBuilder scene;
    scene.Cls(kBlue);
    scene.Wait(60000);
    const std::string scr = Make(scene, "First");
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);
    ASSERT_TRUE(WaitForPixel(display_, root(), 10, 10, kBlue, 15000));
    EXPECT_FALSE(CalibrationStored(dir_.path())) << "measured before the first frame";
    EXPECT_TRUE(WaitUntil([&] { return CalibrationStored(dir_.path()); }, seconds(15)))
        << "never measured while it played";
    EXPECT_TRUE(EndOnKey(std::exchange(saver_, -1), display_, env_, 10000).clean());

    // A key at once after the first frame, on a first start and on a later one.
    for (const bool fresh : {true, false}) {
        if (fresh) std::filesystem::remove_all(dir_.path() + "/config");
        const auto start = steady_clock::now();
        saver_ = Spawn({scr, "/s"}, env_);
        ASSERT_TRUE(WaitForGrab(display_, SaverGrab::kKeyboard, 15000));
        ASSERT_TRUE(WaitForPixel(display_, root(), 10, 10, kBlue, 15000));
        const long first_frame_ms = MsSince(start);
        const Ending e = EndOnKey(std::exchange(saver_, -1), display_, env_, 10000);
        std::printf(
            "%s start: first frame after %ld ms; a key then: window gone %ld ms, process ended %ld ms "
            "after it\n",
            fresh ? "first" : "later", first_frame_ms, e.window_ms, e.exit_ms);
        EXPECT_TRUE(e.clean()) << "status " << e.status;
    }
}

// `items` short texts in fifty sizes after a clear, each measured in its font as the scene loads.
SceneBuilder& LongStartScene(SceneBuilder& scene, int items) {
    scene.Cls(kBlue);
    std::string text;
    for (int line = 0; line < 5; ++line) text += "A line of the text that the scene measures as it loads.\n";
    for (int i = 0; i < items; ++i) {
        auto* item = scene.Add<CImageText>();
        item->kind = 1;
        item->text = text;
        item->font.height = -(11 + i % 50);
    }
    scene.Wait(60000);
    return scene;
}

// A signal (the daemon's way to end a saver) or the end of the daemon's window while the scene is still
// loading ends the saver within its deadline: no window is ever shown, and the exit code is 0.
TEST_F(SaverEndDisplayTest, ASignalOrTheHostsEndDuringALongStartEndsTheSaver) {
    // A scene whose start takes seconds here, undisturbed, to its first frame: as many texts as that takes.
    std::string scr;
    long start_ms = 0;
    for (int items = 20000, attempt = 0; attempt < 3 && start_ms < 3000; ++attempt) {
        SceneBuilder scene;
        scr = Make(LongStartScene(scene, items), "Long");
        ASSERT_FALSE(scr.empty());
        const auto start = steady_clock::now();
        saver_ = Spawn({scr, "/s"}, env_);
        ASSERT_TRUE(WaitForPixel(display_, root(), 10, 10, kBlue, 180000));
        start_ms = MsSince(start);
        KillAndReap(std::exchange(saver_, -1));
        std::printf("the start of %d texts to the first frame takes %ld ms\n", items, start_ms);
        items = static_cast<int>(std::min<long>(200000, items * 4000L / std::max(start_ms, 100L)));
    }
    ASSERT_GT(start_ms, 2000) << "the scene loads too fast to end the saver while it loads";

    struct Case {
        const char* name;
        bool in_window;
        bool destroy_window;  // else SIGTERM
    };
    const Case cases[] = {{"SIGTERM, full screen", false, false},
                          {"SIGTERM, in a window", true, false},
                          {"the window's end", true, true}};
    std::mt19937 random(std::random_device{}());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window host = 0;
        std::vector<std::string> argv = {scr, "/s"};
        if (c.in_window) {
            host = XCreateSimpleWindow(display_, root(), 50, 40, 320, 240, 0, 0, 0);
            XMapWindow(display_, host);
            argv = {scr, "-window-id", std::to_string(host)};
        }
        // Told of every window shown on the screen or in the daemon's window from here on.
        XSelectInput(display_, root(), SubstructureNotifyMask);
        if (host) XSelectInput(display_, host, SubstructureNotifyMask | StructureNotifyMask);
        XSync(display_, True);
        const auto spawned = steady_clock::now();
        saver_ = Spawn(argv, env_);
        ASSERT_GT(saver_, 0);
        // Past the program's own start (its toolkit's, a few hundred milliseconds), well before the scene's
        // first frame.
        std::this_thread::sleep_for(
            milliseconds(std::uniform_int_distribution<long>(500, std::min(start_ms / 2, 3000L))(random)));
        const auto asked = steady_clock::now();
        if (c.destroy_window) {
            XDestroyWindow(display_, host);
            XSync(display_, False);
        } else {
            ::kill(saver_, SIGTERM);
        }
        int status = -1;
        const bool ended = WaitFor(saver_, 60000, &status);
        const long end_ms = MsSince(asked);
        KillAndReap(std::exchange(saver_, -1));
        std::printf("%s %ld ms into a start of %ld ms: ended %ld ms after\n", c.name,
                    static_cast<long>(duration_cast<milliseconds>(asked - spawned).count()), start_ms,
                    end_ms);
        ASSERT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        int shown = 0;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapNotify && event.xmap.window != host) ++shown;
        }
        EXPECT_EQ(shown, 0) << "a window was shown after the end was asked for";
        XSelectInput(display_, root(), NoEventMask);
        if (host && !c.destroy_window) XDestroyWindow(display_, host);
        XSync(display_, False);
    }
}

}  // namespace
}  // namespace skenvara::test
