// Made screen savers under Xvfb whose pages and Flash movies join their window: the saver stays inside a
// window it was given for the whole play and keeps the input of its own; pages and movies at absurd or
// heavy places play without harm, and a key takes the window down at once and ends the process with exit
// code 0 whatever the player is doing; a key at any moment of a page's making or tearing down ends it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "tests/runtime/app/saver_display_fixture.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"
#include "tests/support/swf_writer.h"
#include "tests/support/wait_until.h"
#include "tests/support/window_manager.h"
#include "tools/scene/sample_scene.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

using namespace std::chrono;

constexpr char kRuffle[] = "/usr/local/share/skenvara/ruffle/node_modules/@ruffle-rs/ruffle/ruffle.js";
// Colours as the screen shows them (0xRRGGBB).
constexpr uint32_t kBlue = 0x2040C0, kGreen = 0x00C000, kRed = 0xE00000, kMagenta = 0xC000C0;

bool HasRuffle() {
    return ::access(kRuffle, R_OK) == 0;
}

using SaverHostsDisplayTest = SaverWithPagesOnXvfbTest;

// The web views of pages and movies make the toolkit build the saver's native window anew, without the
// daemon's window as its parent: the saver must stay inside, and a full-screen saver keep its grabs.
TEST_F(SaverHostsDisplayTest, PagesAndMoviesKeepTheSaverInsideTheWindowItWasGiven) {
    SceneBuilder scene;
    scene.Cls(kBlue);
    scene.EmbeddedPage(20, 20, 160, 120, ColourPage(kRed));
    if (HasRuffle()) {
        CPlayWaitParam& play =
            scene.Play(scene.Movie(MakeSwf({.width = 160, .height = 120, .background = kMagenta})));
        play.wait = 0;
        play.loop = 1;
        play.x = 300;
        play.y = 20;
    }
    scene.Wait(120000);
    const std::string scr = Make(scene, "Inside");
    ASSERT_FALSE(scr.empty());

    const Window daemon = XCreateSimpleWindow(display_, root(), 0, 0, 640, 480, 0, 0, 0);
    XMapWindow(display_, daemon);
    XSync(display_, False);
    saver_ = Spawn({scr, "-window-id", std::to_string(daemon)}, env_);
    ASSERT_GT(saver_, 0);
    // The first page starts the web engine, the first movie compiles Ruffle: time for a loaded machine.
    ASSERT_TRUE(WaitForPixels(display_, daemon, {{30, 30, kRed}, {10, 10, kBlue}}, 60000))
        << std::hex << ScreenPixel(display_, daemon, 30, 30);
    if (HasRuffle()) {
        ASSERT_TRUE(WaitForPixel(display_, daemon, 310, 30, kMagenta, 60000))
            << std::hex << ScreenPixel(display_, daemon, 310, 30);
    }
    // Thirty seconds of play, looked at every second: nothing of the saver's at the top of the tree.
    for (int second = 0; second < 30; ++second) {
        EXPECT_TRUE(ShownChildren(display_, root(), daemon).empty())
            << "a window of its own after " << second << " s";
        EXPECT_EQ(ShownChildren(display_, daemon).size(), 1u) << second;
        if (HasFailure()) break;
        std::this_thread::sleep_for(1s);
    }
    EXPECT_EQ(ScreenPixel(display_, daemon, 30, 30), kRed);
    ::kill(saver_, SIGTERM);
    int status = -1;
    ASSERT_TRUE(WaitFor(saver_, 10000, &status));
    saver_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(SaverHostsDisplayTest, AFullScreenSaverKeepsTheKeyboardOnceAPageJoined) {
    SceneBuilder scene;
    scene.Cls(kBlue);
    scene.EmbeddedPage(20, 20, 160, 120, ColourPage(kRed));
    scene.Wait(120000);
    const std::string scr = Make(scene, "Grab");
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);
    ASSERT_TRUE(WaitForPixel(display_, root(), 30, 30, kRed, 60000))
        << std::hex << ScreenPixel(display_, root(), 30, 30);
    // Another client cannot take the keyboard: the saver holds it (again, on its new native window).
    EXPECT_TRUE(WaitForGrab(display_, SaverGrab::kKeyboard, 10000))
        << "the keyboard is free while the saver runs";
    const Ending e = EndOnKey(saver_, display_, env_, 10000);
    saver_ = -1;
    EXPECT_TRUE(e.clean()) << e.status;
}

// As root, without an explicit opt-out, the web engine would end the saver (exit code 1) at its first
// page: pages and movies are skipped, the web engine is never loaded, and the scene plays on.
TEST_F(SaverHostsDisplayTest, AsRootPagesAndMoviesAreSkippedAndTheScenePlaysOn) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    SceneBuilder scene;
    scene.Cls(kBlue);
    scene.EmbeddedPage(20, 20, 160, 120, ColourPage(kRed));
    scene.Play(scene.Movie(MakeSwf({.background = kMagenta})));
    scene.Cls(kGreen);
    scene.Wait(120000);
    const std::string scr = Make(scene, "Root");
    ASSERT_FALSE(scr.empty());
    // The sandbox as an ordinary root session has it.
    std::vector<std::string> env = SaverEnvironment(server_.display(), dir_.path());
    saver_ = Spawn({scr, "/s"}, env);
    ASSERT_GT(saver_, 0);
    ASSERT_TRUE(WaitForPixel(display_, root(), 30, 30, kGreen, 30000))
        << std::hex << ScreenPixel(display_, root(), 30, 30);
    EXPECT_EQ(MappedFiles(saver_).find("libQt6WebEngineCore"), std::string::npos);
    const Ending e = EndOnKey(saver_, display_, env, 10000);
    saver_ = -1;
    EXPECT_TRUE(e.clean()) << e.status;
}

// Pages and movies at absurd places and sizes, and content heavy to show or decode: each plays without
// harm, and a key takes the window down at once and ends the process with exit code 0, whatever the
// player is inside. The bounds here only tell "did not wait for the player" (waiting for these decoders
// and engines took 8 to 21 s) on a loaded machine; the figures printed are what to look at.
TEST_F(SaverHostsDisplayTest, AbsurdAndHeavyContentPlaysAndAKeyEndsTheSaverAtOnce) {
    struct Case {
        const char* name;
        std::function<void(SceneBuilder&)> add;
        uint32_t ready;  // the colour at (10, 10) once the case is under way
        bool movie;
    };
    auto play = [](SceneBuilder& scene, const ByteBuffer& swf, int width, int height) {
        CPlayWaitParam& p = scene.Play(scene.Movie(swf));
        p.wait = 0;
        p.loop = 1;
        p.width = width;
        p.height = height;
    };
    const Case cases[] = {
        {"page of 100000 x 100000",
         [](SceneBuilder& scene) { scene.EmbeddedPage(0, 0, 100000, 100000, ColourPage(kRed)); }, kRed,
         false},
        {"page at INT_MAX",
         [](SceneBuilder& scene) {
             scene.EmbeddedPage(INT_MAX, INT_MAX, 200, 100, ColourPage(kRed));
             scene.Cls(kGreen);
         },
         kGreen, false},
        {"page of 16384 x 16384",
         [](SceneBuilder& scene) { scene.EmbeddedPage(0, 0, 16384, 16384, ColourPage(kRed)); }, kRed, false},
        {"Flash Play of INT_MAX x INT_MAX",
         [&](SceneBuilder& scene) { play(scene, MakeSwf({.background = kMagenta}), INT_MAX, INT_MAX); },
         kMagenta, true},
        // What a movie with such a frame shows is Ruffle's affair: the scene goes on once it has played.
        {"movie whose header claims 0x7FFFFFFF twips",
         [](SceneBuilder& scene) {
             scene.Play(scene.Movie(MakeSwf(
                 {.background = kMagenta, .frame_twips_x = 0x7FFFFFFF, .frame_twips_y = 0x7FFFFFFF})));
             scene.Cls(kGreen);
         },
         kGreen, true},
        {"movie of 16384 x 16384",
         [&](SceneBuilder& scene) {
             play(scene, MakeSwf({.width = 16384, .height = 16384, .background = kMagenta}), 0, 0);
         },
         kMagenta, true},
        {"16 x 16 JPEG that claims 16384 x 16384",
         [](SceneBuilder& scene) {
             scene.ShowPicture(MakeClaimingJpeg(16384), "claiming.jpg");
             scene.Cls(kGreen);
         },
         // The picture is refused and the scene goes on (the blue before it may never reach the screen).
         kGreen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.movie && !HasRuffle()) continue;
        SceneBuilder scene;
        scene.Cls(kBlue);
        c.add(scene);
        scene.Wait(120000);
        const std::string scr = Make(scene, "Heavy");
        ASSERT_FALSE(scr.empty());
        saver_ = Spawn({scr, "/s"}, env_);
        ASSERT_GT(saver_, 0);
        // A movie that Ruffle cannot read ends at the host's read limit, half a minute on.
        ASSERT_TRUE(WaitForPixel(display_, root(), 10, 10, c.ready, 90000))
            << std::hex << ScreenPixel(display_, root(), 10, 10);
        const Ending e = EndOnKey(saver_, display_, env_, 10000);
        saver_ = -1;
        std::printf("%s: window gone after %ld ms, ended after %ld ms, peak memory %ld MiB\n", c.name,
                    e.window_ms, e.exit_ms, e.peak_kib / 1024);
        EXPECT_TRUE(e.clean()) << "status " << e.status;
        EXPECT_LT(e.window_ms, 4000);
        EXPECT_LT(e.exit_ms, 6000);
        EXPECT_TRUE(NoTemporaryFilesIn(dir_.path()));
    }
}

// A key at a random moment from the window's first frame on, in a scene that replaces its page every
// second: whether it comes while the web engine starts, or while a page's view is being made, shown or
// torn down, it ends the saver. Savers on several private servers at once (as many as half the cores, at
// least two) keep the hundred keys to a few minutes. A lost key never ends the saver, whose scene runs a
// minute; a slow one, on a loaded machine, ends it within seconds: the wait tells the two apart without
// asserting a latency. How soon the window went and the process ended after each key is printed.
TEST_F(SaverHostsDisplayTest, AKeyAtAnyMomentOfAPagesMakingOrEndEndsTheSaver) {
    SceneBuilder scene;
    scene.Cls(kBlue);
    for (int i = 0; i < 60; ++i) {
        scene.EmbeddedPage(100, 100, 200, 150, ColourPage(i % 2 ? kGreen : kRed));
        scene.Wait(1000);
    }
    const std::string scr = Make(scene, "Race");
    ASSERT_FALSE(scr.empty());

    constexpr int kKeys = 100;
    // The cores this process may use (a CI job pinned to two of a larger machine's has two).
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable = ::sched_getaffinity(0, sizeof cores, &cores) == 0
                           ? CPU_COUNT(&cores)
                           : static_cast<int>(std::thread::hardware_concurrency());
    const int lanes_count = std::clamp(usable / 2, 2, 5);
    const unsigned seed = std::random_device{}();
    std::printf("key moments from seed %u\n", seed);
    std::mutex mutex;
    std::vector<std::string> faults;
    std::vector<long> exits, windows;
    std::atomic<int> next{0};
    auto lane = [&](int index) {
        std::mt19937 random(seed + static_cast<unsigned>(index));
        XvfbServer server(640, 480);
        // With a window manager, as on a desktop: the focus is on some window of its, and a key reaches
        // the saver only through the saver's own grab.
        std::optional<WindowManager> manager;
        if (server.ok()) manager.emplace(server.display());
        Display* display = manager && manager->ok() ? XOpenDisplay(server.display().c_str()) : nullptr;
        if (!display) {
            std::lock_guard lock(mutex);
            faults.push_back("no X server for lane " + std::to_string(index));
            return;
        }
        const std::vector<std::string> env = EnvFor(server.display());
        for (int key = next++; key < kKeys; key = next++) {
            const pid_t saver = Spawn({scr, "/s"}, env);
            std::string fault;
            // The window's first frame: the first page's web engine starts from here on, and a key may
            // come at any moment of its start, whatever a loaded machine makes of it.
            const Window lane_root = DefaultRootWindow(display);
            const bool shown = WaitForGrab(display, SaverGrab::kKeyboard, 60000) &&
                               WaitUntil([&] { return ScreenPixel(display, lane_root, 10, 10) == kBlue; },
                                         milliseconds(60000), milliseconds(5));
            if (!shown) {
                fault = "the saver showed nothing";
                {
                    std::lock_guard lock(mutex);
                    std::fprintf(stderr, "key %d: no window after 60 s; the screen shows %06lx at (10, 10)\n",
                                 key, static_cast<unsigned long>(ScreenPixel(display, lane_root, 10, 10)));
                    PrintStacksIfRunning(saver);
                }
                KillAndReap(saver);
            } else {
                // The moment: anywhere in the web engine's start and the next two page changes.
                std::this_thread::sleep_for(
                    milliseconds(std::uniform_int_distribution<int>(0, 2400)(random)));
                const Ending e = EndOnKey(saver, display, env, 20000);
                if (!e.clean()) {
                    fault = e.ended() ? "ended with status " + std::to_string(e.status)
                                      : "still running 20 s after";
                } else {
                    std::lock_guard lock(mutex);
                    exits.push_back(e.exit_ms);
                    windows.push_back(e.window_ms);
                }
            }
            if (!fault.empty()) {
                std::lock_guard lock(mutex);
                faults.push_back("key " + std::to_string(key) + ": " + fault);
            }
        }
        XCloseDisplay(display);
    };
    std::vector<std::thread> lanes;
    for (int i = 0; i < lanes_count; ++i) lanes.emplace_back(lane, i);
    for (std::thread& t : lanes) t.join();
    for (const std::string& f : faults) ADD_FAILURE() << f;
    std::sort(exits.begin(), exits.end());
    std::sort(windows.begin(), windows.end());
    if (!exits.empty()) {
        const auto figures = [](const std::vector<long>& ms) {
            return std::to_string(ms[ms.size() / 2]) + " / " + std::to_string(ms[ms.size() * 9 / 10]) +
                   " / " + std::to_string(ms.back()) + " ms";
        };
        std::printf(
            "%zu keys ended their savers; after the key (median / 90th percentile / slowest) the window "
            "went after %s, the process ended after %s\n",
            exits.size(), figures(windows).c_str(), figures(exits).c_str());
    }
    EXPECT_EQ(exits.size(), size_t{kKeys});
}

}  // namespace
}  // namespace skenvara::test
