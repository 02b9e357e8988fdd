// A web screen saver (player type 1, no scene of its own) under Xvfb: started with "/s" and an empty
// cache it shows the download screen, fetches the web files that the make code wrote from a lighttpd on
// 127.0.0.1, and then plays the scene it compiled; a key ends it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/update/update_test_support.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace skenvara::test {
namespace {

// The site's scene: one Cls of this colour.
constexpr uint32_t kSiteColour = 0x40A060;

// Publishes the site's scene as /site/ of `site`, and makes the web-only screen saver `name` for it in
// `folder` (with its profile folder); returns its path, "" when it could not be made.
std::string WebSaverOfTheSite(SiteServer& site, const std::string& folder, const std::string& name) {
    {
        ScopedEnvironment engine_env;
        SiteScene scene;
        scene.cls_colour = MakeRgb(0x40, 0xA0, 0x60);
        scene.with_image = false;
        scene.with_text = false;
        std::string error;
        if (!site.Publish("site", scene, &error)) {
            ADD_FAILURE() << error;
            return {};
        }
    }
    std::filesystem::create_directories(folder + "/config/Velquorin/Screen Saver");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string project = folder + "/cls.vdq";
    WriteClsProject(project, MakeRgb(1, 2, 3));  // not carried: the web-only type plays what it downloads
    return MakeWebSaver(SKENVARA_RUNTIME_PROGRAM, project, folder, name, 1, site.url("/site/promo.html"));
}

// Presses a key (once the window has taken the keyboard) and expects the saver to end with status 0.
void ExpectEndsOnAKey(Display* display, pid_t saver, const std::vector<std::string>& env) {
    EXPECT_TRUE(PressKeyOnceGrabbed(display, env, "a"));
    int status = -1;
    EXPECT_TRUE(WaitFor(saver, 5000, &status)) << "the saver did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    KillAndReap(saver);
}

TEST(SaverUpdateDisplayTest, DownloadScreenThenTheFetchedScene) {
    SiteServer site;
    if (!site.skip_reason().empty()) GTEST_SKIP() << site.skip_reason();
    XvfbServer xvfb(640, 480);
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    const std::string folder = site.dir() / "saver";
    const std::string scr = WebSaverOfTheSite(site, folder, "Web");
    ASSERT_FALSE(scr.empty());

    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const std::vector<std::string> env = SaverEnvironment(xvfb.display(), folder);
    const pid_t saver = Spawn({scr, "/s"}, env);
    ASSERT_GT(saver, 0);

    // The download screen: black, with the white frames of its two bars (600 wide, centred, the first
    // 25 pixels below the middle).
    const int left = 320 - 300, top = 240 + 25;
    const Window root = DefaultRootWindow(display);
    EXPECT_TRUE(WaitForPixels(
        display, root,
        {{5, 5, 0}, {6, 5, 0}, {left, top, 0xFFFFFF}, {left + 1, top, 0xFFFFFF}, {left + 300, top, 0xFFFFFF}},
        15000))
        << std::hex << ScreenPixel(display, root, left, top);
    // The first update starts at the first timer tick (5 s); then the fetched scene plays.
    EXPECT_TRUE(WaitForPixels(
        display, root, {{10, 10, kSiteColour}, {630, 470, kSiteColour}, {left, top, kSiteColour}}, 30000))
        << std::hex << ScreenPixel(display, root, 10, 10);
    const auto log = site.TakeAccessLog("promo.html");
    bool page_fetched = false;
    for (const auto& line : log) page_fetched = page_fetched || line == "GET /site/promo.html 200";
    EXPECT_TRUE(page_fetched);
    // The scene went into the cache as its first version.
    EXPECT_TRUE(std::filesystem::exists(folder + "/data/skenvara/cache/Web/Version000/Web.vdq"));

    ExpectEndsOnAKey(display, saver, env);
    XCloseDisplay(display);
}

// Whether `window` shows a pure red pixel (the status line's colour) in rows [top, bottom).
bool ShowsRedBetween(Display* display, Window window, int width, int top, int bottom) {
    XImage* image =
        XGetImage(display, window, 0, top, unsigned(width), unsigned(bottom - top), AllPlanes, ZPixmap);
    if (!image) return false;
    bool red = false;
    for (int y = 0; y < bottom - top && !red; ++y)
        for (int x = 0; x < width && !red; ++x) red = (XGetPixel(image, x, y) & 0xFFFFFF) == 0xFF0000;
    XDestroyImage(image);
    return red;
}

// A web-only saver started while its server is down: the download screen says that the server cannot be
// reached and the run is tried again (after a second here: the profile shortens the minute), so that the
// scene plays as soon as the server answers.
TEST(SaverUpdateDisplayTest, FirstDownloadIsTriedAgainUntilTheServerAnswers) {
    SiteServer site(false, {}, /*start=*/false);
    if (!site.skip_reason().empty()) GTEST_SKIP() << site.skip_reason();
    XvfbServer xvfb(800, 600);
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    const std::string folder = site.dir() / "saver";
    const std::string scr = WebSaverOfTheSite(site, folder, "Late");
    ASSERT_FALSE(scr.empty());
    std::ofstream(folder + "/config/Velquorin/Screen Saver/Late.ini") << "[Settings]\nServerRetrySeconds=1\n";

    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const std::vector<std::string> env = SaverEnvironment(xvfb.display(), folder);
    const pid_t saver = Spawn({scr, "/s"}, env);
    ASSERT_GT(saver, 0);
    const Window root = DefaultRootWindow(display);
    // The status line, red, about 230 pixels below the middle, once the first run has failed.
    EXPECT_TRUE(WaitUntil([&] { return ShowsRedBetween(display, root, 800, 300 + 200, 600); },
                          std::chrono::seconds(30), std::chrono::milliseconds(20)))
        << "the download screen does not say that the server cannot be reached";
    ASSERT_TRUE(site.Start()) << site.skip_reason();
    EXPECT_TRUE(WaitForPixels(display, root, {{10, 10, kSiteColour}, {790, 590, kSiteColour}}, 30000))
        << std::hex << ScreenPixel(display, root, 10, 10);
    bool page_fetched = false;
    for (const auto& line : site.TakeAccessLog("promo.html"))
        page_fetched |= line == "GET /site/promo.html 200";
    EXPECT_TRUE(page_fetched);
    ExpectEndsOnAKey(display, saver, env);
    XCloseDisplay(display);
}

// Closing the saver while its update run waits on a server that never answers ends it at once: the run is
// stopped, not waited for.
TEST(SaverUpdateDisplayTest, KeyEndsTheSaverDuringAStalledDownload) {
    CannedServer stalled("");
    XvfbServer xvfb(640, 480);
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    ScratchDir dir("skenvara-stall");
    const std::string folder = dir.path();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string project = folder + "/cls.vdq";
    WriteClsProject(project, MakeRgb(1, 2, 3));
    const std::string scr =
        MakeWebSaver(SKENVARA_RUNTIME_PROGRAM, project, folder, "Stall", 1, stalled.url("/site/promo.html"));
    ASSERT_FALSE(scr.empty());
    const std::vector<std::string> env = SaverEnvironment(xvfb.display(), folder);
    const pid_t saver = Spawn({scr, "/s"}, env);
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(WaitUntil([&] { return !stalled.requests().empty(); }, std::chrono::seconds(15)))
        << "the update run did not start";
    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(PressKeyOnceGrabbed(display, env, "a"));
    XCloseDisplay(display);
    int status = -1;
    // Its read time-out is 30 s: ending at all within this wait means the run was stopped.
    EXPECT_TRUE(WaitFor(saver, 5000, &status)) << "the saver did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    KillAndReap(saver);
}

}  // namespace
}  // namespace skenvara::test
