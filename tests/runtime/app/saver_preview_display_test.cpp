// "/p N" under Xvfb: the runtime fills a window that the test owns with the logo and the screen saver's
// name moving up in its colour on black, and ends with 0, without an X error, when that window goes away.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/slot/program_slot.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/support/wait_until.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace skenvara::test {
namespace {

constexpr uint32_t kName = 0xDCFFFF;  // red 220, green 255, blue 255

// The default logo's colour at (x, y), from the slot the runtime is built with.
uint32_t LogoPixel(int x, int y) {
    const std::vector<uint8_t> bmp = OwnRuntimeSlot().logo;
    const uint8_t index =
        bmp[40 + 256 * 4 + (kSlotLogoHeight - 1 - static_cast<uint32_t>(y)) * kSlotLogoWidth +
            static_cast<uint32_t>(x)];
    const uint8_t* entry = &bmp[40 + index * 4];
    return (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
}

struct Capture {
    bool ok = false;
    bool only_black_and_name = true;
    int top_name_row = -1;  // the highest row that shows the name's colour, -1 for none
};

// What the window shows right of the logo.
Capture CaptureRightOfLogo(Display* display, Window w) {
    Capture c;
    XImage* image = XGetImage(display, w, 97, 0, 320 - 97, 240, AllPlanes, ZPixmap);
    if (!image) return c;
    c.ok = true;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320 - 97; ++x) {
            const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
            if (p == kName && c.top_name_row < 0) c.top_name_row = y;
            if (p != 0 && p != kName) c.only_black_and_name = false;
        }
    XDestroyImage(image);
    return c;
}

TEST(SaverPreviewDisplayTest, LogoAndRisingNameEndWithTheWindow) {
    XvfbServer xvfb(640, 480);
    ASSERT_TRUE(xvfb.ok()) << "Xvfb did not start";
    ScratchDir dir("skenvara-preview");
    const std::string project = dir.path() + "/cls.vdq";
    WriteClsProject(project, MakeRgb(0x20, 0x80, 0xC0));
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "Preview");
    ASSERT_FALSE(scr.empty());
    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window w =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 50, 40, 320, 240, 0, 0, 0x808080);
    XMapWindow(display, w);
    XSync(display, False);

    const std::string errors = dir.path() + "/stderr";
    const pid_t preview =
        Spawn({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\"", scr, "/p", std::to_string(w)},
              SaverEnvironment(xvfb.display(), dir.path()));
    ASSERT_GT(preview, 0);
    EXPECT_TRUE(WaitForPixels(display, w,
                              {{0, 0, LogoPixel(0, 0)},
                               {48, 56, LogoPixel(48, 56)},
                               {95, 111, LogoPixel(95, 111)},
                               {96, 0, 0},
                               {10, 200, 0}},
                              15000))
        << std::hex << ScreenPixel(display, w, 0, 0) << " " << LogoPixel(0, 0);

    // The name comes up from the bottom; a later capture shows it higher. The first capture is one with
    // the name's head in the lower half, so that it is still on the way up (on a loaded machine the logo
    // check above can take long enough for the name to reach the top and start again).
    Capture first;
    WaitUntil(
        [&] {
            first = CaptureRightOfLogo(display, w);
            return first.top_name_row >= 120;
        },
        std::chrono::seconds(15), std::chrono::milliseconds(10));
    ASSERT_TRUE(first.ok);
    ASSERT_GE(first.top_name_row, 0) << "the name did not appear";
    EXPECT_TRUE(first.only_black_and_name);
    Capture later;
    EXPECT_TRUE(WaitUntil(
        [&] {
            later = CaptureRightOfLogo(display, w);
            return later.top_name_row >= 0 && later.top_name_row < first.top_name_row;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(10)))
        << "the name did not move up from row " << first.top_name_row;
    EXPECT_TRUE(later.only_black_and_name);
    // The preview draws without OpenGL and shows no page: its start pays neither for loading the GL
    // driver nor for the web engine's libraries.
    const std::string mapped = MappedFiles(preview);
    EXPECT_FALSE(mapped.empty());
    EXPECT_EQ(mapped.find("_dri.so"), std::string::npos);
    EXPECT_EQ(mapped.find("libGLX_mesa"), std::string::npos);
    EXPECT_EQ(mapped.find("libQt6WebEngineCore"), std::string::npos);

    // It follows its window's size (the window's own grey would show otherwise).
    XResizeWindow(display, w, 400, 300);
    XSync(display, False);
    EXPECT_TRUE(WaitForPixels(display, w, {{390, 290, 0}, {10, 290, 0}}, 5000))
        << std::hex << ScreenPixel(display, w, 390, 290);

    const auto destroyed = std::chrono::steady_clock::now();
    XDestroyWindow(display, w);
    XSync(display, False);
    int status = -1;
    EXPECT_TRUE(WaitFor(preview, 1000, &status)) << "the preview outlived its window";
    EXPECT_LT(std::chrono::steady_clock::now() - destroyed, std::chrono::seconds(1));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    KillAndReap(preview);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("rror"), std::string::npos) << text.str();
    XCloseDisplay(display);
}

}  // namespace
}  // namespace skenvara::test
