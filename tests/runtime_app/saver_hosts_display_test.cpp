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

#include "engine/commands/image_text.h"
#include "tests/runtime_app/saver_display_fixture.h"
#include "tests/runtime_app/saver_process.h"
#include "tests/runtime_app/saver_scene_builder.h"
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

// The shown windows among `parent`'s children, but `except`.
std::vector<Window> ShownChildren(Display* display, Window parent, Window except = 0) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> shown;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (children[i] != except && XGetWindowAttributes(display, children[i], &a) &&
            a.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    if (children) XFree(children);
    return shown;
}

// Runs xdotool with `args` on the display of `env` to its end.
void Xdotool(std::vector<std::string> args, const std::vector<std::string>& env) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    int status = -1;
    ASSERT_TRUE(WaitFor(Spawn(args, env), 5000, &status));
}

// How a saver ended after a key: when its window was no longer shown, when the process ended, and with
// what status and peak memory.
struct Ending {
    long window_ms = -1;
    long exit_ms = -1;
    int status = -1;
    long peak_kib = 0;
    bool ended() const { return exit_ms >= 0; }
    bool clean() const { return ended() && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Presses a key for the full-screen saver `saver` and follows its end for up to `timeout_ms`; a saver
// still running then is killed.
Ending EndOnKey(pid_t saver, Display* display, const std::vector<std::string>& env, int timeout_ms) {
    Ending e;
    Xdotool({"key", "a"}, env);
    const auto pressed = steady_clock::now();
    const auto since = [&] { return duration_cast<milliseconds>(steady_clock::now() - pressed).count(); };
    while (since() < timeout_ms) {
        if (e.window_ms < 0 && ShownChildren(display, DefaultRootWindow(display)).empty())
            e.window_ms = since();
        if (WaitFor(saver, 0, &e.status, &e.peak_kib)) {
            e.exit_ms = since();
            if (e.window_ms < 0) e.window_ms = e.exit_ms;
            return e;
        }
        std::this_thread::sleep_for(2ms);
    }
    KillAndReap(saver);
    return e;
}

// Windows come and go while the tests look at them: a request about one that has just gone is no fault.
int IgnoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

class SaverHostsDisplayTest : public SaverOnXvfbTest {
protected:
    void SetUp() override {
        XSetErrorHandler(IgnoreXErrors);
        SaverOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        // Chromium refuses to run as root with its sandbox; for anyone else it stays on.
        if (::geteuid() == 0) web_env_.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
        // Sanitizer builds: see the web display tests.
        web_env_.push_back("ASAN_OPTIONS=new_delete_type_mismatch=0:detect_leaks=0");
        env_.insert(env_.end(), web_env_.begin(), web_env_.end());
    }
    // The environment of a saver on `display`.
    std::vector<std::string> EnvFor(const std::string& display) const {
        std::vector<std::string> env = SaverEnvironment(display, dir_.path());
        env.insert(env.end(), web_env_.begin(), web_env_.end());
        return env;
    }
    std::string Make(SceneBuilder& scene, const char* name) {
        const std::string project = dir_.path() + "/" + name + ".vdq";
        scene.Save(project);
        return MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), name);
    }
    Window root() const { return DefaultRootWindow(display_); }

    std::vector<std::string> web_env_;
};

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

// A key at a random moment of a scene that replaces its page every second: whether it comes while a
// page's view is being made, shown or torn down, it ends the saver. Savers on several private servers at
// once (as many as half the cores, at least two) keep the hundred keys to a few minutes. A lost key never
// ends the saver, whose scene runs a minute; a slow one, on a loaded machine, ends it within seconds: the
// wait tells the two apart without asserting a latency.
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
    std::vector<long> exits;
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
            // The first page's view, drawn or not yet: a key from this moment on may come while the view
            // is being made, and it must not depend on how fast a loaded machine's web engine draws.
            const Window lane_root = DefaultRootWindow(display);
            const bool page_shown = WaitUntil(
                [&] {
                    return ScreenPixel(display, lane_root, 10, 10) == kBlue &&
                           ScreenPixel(display, lane_root, 110, 110) != kBlue;
                },
                milliseconds(60000), milliseconds(20));
            if (!page_shown) {
                fault = "no page's view showed";
                // Where it stood (the saver, its web engine's processes) tells a hang from a slow start.
                {
                    std::lock_guard lock(mutex);
                    std::fprintf(stderr,
                                 "key %d: no page's view after 60 s; the screen shows %06lx there, %06lx at "
                                 "(10, 10)\n",
                                 key, static_cast<unsigned long>(ScreenPixel(display, lane_root, 110, 110)),
                                 static_cast<unsigned long>(ScreenPixel(display, lane_root, 10, 10)));
                    PrintStacksIfRunning(saver);
                }
                KillAndReap(saver);
            } else {
                // The moment: anywhere in the next two page changes.
                std::this_thread::sleep_for(
                    milliseconds(std::uniform_int_distribution<int>(0, 2400)(random)));
                const Ending e = EndOnKey(saver, display, env, 20000);
                if (!e.clean()) {
                    fault = e.ended() ? "ended with status " + std::to_string(e.status)
                                      : "still running 20 s after";
                } else {
                    std::lock_guard lock(mutex);
                    exits.push_back(e.exit_ms);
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
    if (!exits.empty())
        std::printf("%zu keys ended their savers; exit after the key: median %ld ms, slowest %ld ms\n",
                    exits.size(), exits[exits.size() / 2], exits.back());
    EXPECT_EQ(exits.size(), size_t{kKeys});
}

}  // namespace
}  // namespace skenvara::test
