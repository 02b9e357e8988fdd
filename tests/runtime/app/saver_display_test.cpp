// The runtime program under a real X server (Xvfb, started by the test): a screen saver file started
// with "/s" shows its scene and ends on a key or on mouse movement with exit code 0; "-window-id" draws
// into a window that another client owns; a stripped runtime still finds its payload.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <utility>

#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "platform/canvas/colour.h"
#include "platform/file_io.h"
#include "platform/imaging/bmp_codec.h"
#include "tests/runtime/app/saver_display_fixture.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"
#include "tests/support/wait_until.h"
#include "tools/scene/sample_scene.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

constexpr ColorRef kColour = 0x00C08020;  // red 0x20, green 0x80, blue 0xC0

class SaverDisplayTest : public SaverOnXvfbTest {
protected:
    void SetUp() override {
        SaverOnXvfbTest::SetUp();
        if (HasFatalFailure()) return;
        project_ = dir_.path() + "/cls.vdq";
        WriteClsProject(project_, kColour);
    }
    void Tool(const std::vector<std::string>& argv) {
        int status = -1;
        const pid_t pid = Spawn(argv, env_);
        ASSERT_TRUE(WaitFor(pid, 5000, &status));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " " << argv[1];
    }
    // Starts `scr` with `args` and waits until the root window shows the scene's colour.
    void StartAndSeeColour(const std::string& scr, std::vector<std::string> args) {
        args.insert(args.begin(), scr);
        saver_ = Spawn(args, env_);
        ASSERT_GT(saver_, 0);
        const Window root = DefaultRootWindow(display_);
        EXPECT_TRUE(WaitForPixel(display_, root, 10, 10, 0x2080C0, 15000))
            << std::hex << ScreenPixel(display_, root, 10, 10);
        EXPECT_EQ(ScreenPixel(display_, root, 630, 470), 0x2080C0u);
    }
    void ExpectExitZero() {
        int status = -1;
        // Tells an end from a hang: a sanitizer build's exit with a gigabyte picture takes seconds.
        ASSERT_TRUE(WaitFor(saver_, 30000, &status)) << "the saver did not end";
        saver_ = -1;
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::string project_;
};

TEST_F(SaverDisplayTest, RunModeShowsTheSceneAndAKeyEndsIt) {
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project_, dir_.path(), "Colour");
    ASSERT_FALSE(scr.empty());
    StartAndSeeColour(scr, {"/s"});
    // A scene without pages starts without the web engine and the GL driver it would bring.
    const std::string mapped = MappedFiles(saver_);
    EXPECT_FALSE(mapped.empty());
    EXPECT_EQ(mapped.find("libQt6WebEngineCore"), std::string::npos);
    EXPECT_EQ(mapped.find("_dri.so"), std::string::npos);
    EXPECT_TRUE(PressKeyOnceGrabbed(display_, env_, "a"));
    ExpectExitZero();
    // The pictures of the desktop went with the private temporary folder.
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir_.path() + " | grep '^skenvara-')\"").c_str()), 0);
}

// The scene's desktop picture is the desktop as it was when the saver started, also though its file is
// written only when the scene first shows it, long after the saver covered the desktop.
TEST_F(SaverDisplayTest, TheDesktopPictureShowsTheDesktopAsItWasAtTheStart) {
    constexpr uint32_t kDesktop = 0x30A050, kBlue = 0x2040C0;
    const Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, kDesktop);
    XClearWindow(display_, root);
    XSync(display_, False);
    SceneBuilder scene;
    scene.Cls(kBlue);
    scene.Wait(1500);
    // The builder's own desktop picture (red), which the saver replaces by its own.
    std::vector<uint8_t> bmp;
    std::vector<uint8_t> pixels(4 * 4 * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) pixels[i + 2] = 0xE0;
    ASSERT_TRUE(EncodeBmp(PixelView{pixels.data(), 4, 4, 24, 12}, bmp).ok());
    scene.ShowPicture(bmp, "desktop")->source = kSourceDesktop;
    scene.Wait(60000);
    const std::string project = dir_.path() + "/desktop.vdq";
    scene.Save(project);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), "Desktop");
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);
    ASSERT_TRUE(WaitForPixel(display_, root, 10, 10, kBlue, 15000))
        << std::hex << ScreenPixel(display_, root, 10, 10);
    EXPECT_TRUE(WaitForPixel(display_, root, 10, 10, kDesktop, 15000))
        << std::hex << ScreenPixel(display_, root, 10, 10);
    EXPECT_EQ(ScreenPixel(display_, root, 630, 470), kDesktop);
}

// A file of a few hundred bytes claiming a picture at the decoder's size limit (1 GiB as a bitmap) is more
// than one picture may take: it is refused before its pixels are made, the scene goes on past its show and
// move, and the saver then ends on a key like any other and takes its temporary folder with it.
TEST_F(SaverDisplayTest, APictureBeyondThePictureBudgetIsRefusedAndTheSaverEndsCleanly) {
    const std::vector<uint8_t> jpeg = skenvara::MakeClaimingJpeg(16384);
    ASSERT_FALSE(jpeg.empty());
    WritePictureProject(project_, jpeg, 40, 24, kColour);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project_, dir_.path(), "Claiming");
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);
    const Window root = DefaultRootWindow(display_);
    // The scene's last command clears to the colour: the picture was drawn and moved before it.
    ASSERT_TRUE(WaitForPixel(display_, root, 10, 10, 0x2080C0, 120000))
        << std::hex << ScreenPixel(display_, root, 10, 10);
    std::string peak;
    {
        std::ifstream status("/proc/" + std::to_string(saver_) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
    }
    std::printf("saver's peak memory with a %zu-byte 16384 x 16384 JPEG: %s\n", jpeg.size(), peak.c_str());
    RecordProperty("peak_memory", peak);
    // The program itself takes a few hundred MiB at most; the picture would have taken gigabytes.
    ASSERT_FALSE(peak.empty());
    EXPECT_LT(std::stoll(peak), 1ll << 20) << peak;  // 1 GiB in kB, leaving room for a sanitizer
    EXPECT_TRUE(PressKeyOnceGrabbed(display_, env_, "a"));
    ExpectExitZero();
    EXPECT_EQ(std::system(("test -z \"$(ls -A " + dir_.path() + " | grep '^skenvara-')\"").c_str()), 0);
}

// The presentation type holds the keyboard but not the mouse: moves never end it, and its Exit button
// (80 x 20 at the top right) takes the click that does.
TEST_F(SaverDisplayTest, APresentationEndsOnItsExitButtonNotOnTheMouse) {
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project_, dir_.path(), "Presentation", 3);
    ASSERT_FALSE(scr.empty());
    saver_ = Spawn({scr, "/s"}, env_);
    ASSERT_GT(saver_, 0);
    ASSERT_TRUE(WaitForPixel(display_, DefaultRootWindow(display_), 10, 100, 0x2080C0, 15000));
    // Its input is set up (the keyboard taken) before the moves that must not end it.
    EXPECT_TRUE(WaitForGrab(display_, SaverGrab::kKeyboard, 15000));
    Tool({"/usr/bin/xdotool", "mousemove", "100", "100"});
    Tool({"/usr/bin/xdotool", "mousemove", "300", "200"});
    int status = -1;
    EXPECT_FALSE(WaitFor(saver_, 500, &status)) << "a mouse move ended the presentation";
    Tool({"/usr/bin/xdotool", "mousemove", "600", "10"});
    Tool({"/usr/bin/xdotool", "click", "1"});
    ExpectExitZero();
}

TEST_F(SaverDisplayTest, TwoMouseMovesEndItAndAStrippedRuntimeStillFindsItsScene) {
    const std::string stripped = dir_.path() + "/skenvara-runtime";
    Tool({"/usr/bin/cp", SKENVARA_RUNTIME_PROGRAM, stripped});
    Tool({"/usr/bin/strip", stripped});
    const std::string scr = MakeSaver(stripped, project_, dir_.path(), "Stripped");
    ASSERT_FALSE(scr.empty());
    StartAndSeeColour(scr, {"/S"});
    // Moves reach the saver once it holds the pointer.
    EXPECT_TRUE(WaitForGrab(display_, SaverGrab::kPointer, 15000));
    EXPECT_TRUE(EndsOnMouseMove(std::exchange(saver_, -1), env_, 30000));
}

TEST_F(SaverDisplayTest, DaemonWindowsAreDrawnInto) {
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project_, dir_.path(), "Embedded");
    ASSERT_FALSE(scr.empty());
    // -window-id N and -root with the daemon's variable ("/p N" is the logo preview, its own test).
    for (int form = 0; form < 2; ++form) {
        const Window w =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 50, 40, 320, 240, 0, 0, 0);
        XMapWindow(display_, w);
        XSync(display_, False);
        std::vector<std::string> env = env_;
        std::vector<std::string> argv = {scr, "-window-id", std::to_string(w)};
        if (form == 1) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(w));
            env.push_back(std::string("XSCREENSAVER_WINDOW=") + hex);
            argv = {scr, "-root"};
        }
        saver_ = Spawn(argv, env);
        EXPECT_TRUE(WaitForPixel(display_, w, 10, 10, 0x2080C0, 15000)) << form;
        EXPECT_EQ(ScreenPixel(display_, w, 310, 230), 0x2080C0u) << form;
        // Outside the window the screen is untouched.
        EXPECT_NE(ScreenPixel(display_, DefaultRootWindow(display_), 600, 450), 0x2080C0u) << form;
        // Input belongs to the daemon there; the daemon ends its savers with SIGTERM.
        ::kill(saver_, SIGTERM);
        ExpectExitZero();
        XDestroyWindow(display_, w);
        XSync(display_, False);
    }
}

// A settings program's preview takes its window away when the user moves on to another saver: the saver
// ends with it, instead of drawing on somewhere on the desktop.
TEST_F(SaverDisplayTest, ASaverWhoseWindowGoesAwayEnds) {
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project_, dir_.path(), "Goes");
    ASSERT_FALSE(scr.empty());
    const Window root = DefaultRootWindow(display_);
    const Window w = XCreateSimpleWindow(display_, root, 50, 40, 320, 240, 0, 0, 0);
    XMapWindow(display_, w);
    XSync(display_, False);
    saver_ = Spawn({scr, "-window-id", std::to_string(w)}, env_);
    ASSERT_TRUE(WaitForPixel(display_, w, 10, 10, 0x2080C0, 15000));
    XDestroyWindow(display_, w);
    XSync(display_, False);
    ExpectExitZero();
    // Nothing of the saver's was left on the screen.
    EXPECT_NE(ScreenPixel(display_, root, 60, 50), 0x2080C0u);
}

// The URL that the scene offers is opened at exit through xdg-open (a stand-in here that records its
// arguments and lingers): one argument, web addresses only, and the saver does not wait for it.
TEST_F(SaverDisplayTest, ExitUrlOpensOnlyWebPagesWithoutWaiting) {
    const std::string bin = dir_.path() + "/bin";
    Tool({"/usr/bin/mkdir", "-p", bin});
    const std::string record = dir_.path() + "/opened";
    {
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + record + ".tmp; mv " +
                                   record + ".tmp " + record + "\nsleep 3\n";
        ASSERT_TRUE(WriteFileAtomically(
            bin + "/xdg-open",
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(script.data()), script.size())));
        Tool({"/usr/bin/chmod", "755", bin + "/xdg-open"});
    }
    std::vector<std::string> env = env_;
    env.push_back("PATH=" + bin + ":/usr/local/bin:/usr/bin:/bin");

    struct Case {
        const char* url;
        bool opened;
    } cases[] = {{"http://example.com/a b;$(touch x)", true}, {"file:///etc/passwd", false}};
    for (const Case& c : cases) {
        ::unlink(record.c_str());
        const std::string project = dir_.path() + "/url.vdq";
        WriteUrlProject(project, kColour, c.url, 0);
        const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir_.path(), "Url");
        ASSERT_FALSE(scr.empty());
        saver_ = Spawn({scr, "/s"}, env);
        ASSERT_TRUE(WaitForPixel(display_, DefaultRootWindow(display_), 10, 10, 0x2080C0, 15000));
        EXPECT_TRUE(PressKeyOnceGrabbed(display_, env, "Return"));
        ExpectExitZero();
        ByteBuffer recorded;
        // The browser starts on its own; give it time on a loaded machine (a page that must not open is
        // waited for just as long).
        WaitUntil([&] { return ReadFileBytes(record, recorded); }, std::chrono::seconds(5));
        if (c.opened) {
            EXPECT_EQ(std::string(recorded.begin(), recorded.end()), std::string("1\n") + c.url + "\n");
        } else {
            EXPECT_TRUE(recorded.empty()) << c.url;
        }
    }
}

}  // namespace
}  // namespace skenvara::test
