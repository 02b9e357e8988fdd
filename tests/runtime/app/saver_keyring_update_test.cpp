// End to end on a private keyring (run through with_keyring.sh) and Xvfb: a screen saver of player type 0
// whose HTTP password is only in the keyring updates from lighttpd behind Basic authorisation, and the
// server's log names the user.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/saver/saver_password.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/update/update_test_support.h"
#include "tests/support/engine_fixtures.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

TEST(SaverKeyringUpdateTest, PasswordFromTheKeyringOpensTheProtectedSite) {
    if (!SecretServiceAvailable()) GTEST_SKIP() << "no keyring (run through with_keyring.sh)";
    SiteServer site(false, "accesslog.format := \"%m %U %s %u\"\n");
    if (!site.skip_reason().empty()) GTEST_SKIP() << site.skip_reason();
    XvfbServer xvfb(640, 480);
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    {
        ScopedEnvironment engine_env;
        SiteScene scene;
        scene.cls_colour = MakeRgb(0x40, 0xA0, 0x60);
        scene.with_image = false;
        scene.with_text = false;
        std::string error;
        ASSERT_TRUE(site.Publish("private", scene, &error)) << error;
    }
    const std::string folder = site.dir() / "saver";
    std::filesystem::create_directories(folder + "/config/Velquorin/Screen Saver");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string project = folder + "/cls.vdq";
    WriteClsProject(project, MakeRgb(1, 2, 3));  // played until the update
    const std::string scr = MakeWebSaver(SKENVARA_RUNTIME_PROGRAM, project, folder, "Guarded", 0,
                                         site.url("/private/promo.html"));
    ASSERT_FALSE(scr.empty());
    std::ofstream(folder + "/config/Velquorin/Screen Saver/Guarded.ini")
        << "[Settings]\nUseAuth=1\nUsername=alice\n";
    ASSERT_EQ(StoreSecret(SaverPasswordKey("Guarded"), "s3cret"), SecretResult::Ok);

    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");  // the private keyring's
    const std::vector<std::string> env =
        SaverEnvironment(xvfb.display(), folder, bus ? bus : kNoSessionBusAddress);
    const pid_t saver = Spawn({scr, "/s"}, env);
    ASSERT_GT(saver, 0);
    const Window root = DefaultRootWindow(display);
    EXPECT_TRUE(WaitForPixels(display, root, {{10, 10, 0x010203}}, 15000))
        << std::hex << ScreenPixel(display, root, 10, 10);
    // The first update starts at the first timer tick (5 s); then the fetched scene plays.
    EXPECT_TRUE(WaitForPixels(display, root, {{10, 10, 0x40A060}, {630, 470, 0x40A060}}, 30000))
        << std::hex << ScreenPixel(display, root, 10, 10);
    bool fetched_as_alice = false;
    for (const auto& line : site.TakeAccessLog("promo.html"))
        fetched_as_alice = fetched_as_alice || line == "GET /private/promo.html 200 alice";
    EXPECT_TRUE(fetched_as_alice);
    // The password stayed out of the profile.
    std::ifstream in(folder + "/config/Velquorin/Screen Saver/Guarded.ini");
    const std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(profile.find("s3cret"), std::string::npos);
    KillAndReap(saver);
    XCloseDisplay(display);
}

}  // namespace
}  // namespace skenvara::test
