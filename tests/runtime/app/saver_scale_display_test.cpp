// A made saver on a scaled desktop (the toolkit's scale factor on a 1024 x 768 Xvfb): it covers the whole
// screen, or the whole window it was given, in every form it starts in, with the scene laid out in the
// screen's logical pixels and magnified as the builder's preview does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/imaging/bmp_codec.h"
#include "tests/runtime/app/saver_process.h"
#include "tests/runtime/app/saver_scene_builder.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>

namespace skenvara::test {
namespace {

constexpr uint32_t kBlue = 0x2040C0, kYellow = 0xE0E000;
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSquare = 64;

// A yellow square of kSquare pixels at the scene's top left corner.
void ShowSquare(SceneBuilder& scene) {
    std::vector<uint8_t> pixels(kSquare * kSquare * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) pixels[i + 1] = pixels[i + 2] = 0xE0;
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(EncodeBmp(PixelView{pixels.data(), kSquare, kSquare, 24, kSquare * 3}, bmp).ok());
    scene.ShowPicture(bmp, "square.bmp");
}

TEST(SaverScaleDisplayTest, ASaverCoversTheWholeScreenOrWindowAtAnyScale) {
    XvfbServer server(kWidth, kHeight);
    ASSERT_TRUE(server.ok());
    Display* display = OpenDisplay(server.display());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    ScratchDir dir;
    // A blue screen with a yellow square at the top left: the square's size on the screen tells the
    // scene's scale.
    SceneBuilder scene;
    scene.Cls(kBlue);
    ShowSquare(scene);
    scene.Wait(60000);
    const std::string project = dir.path() + "/scaled.vdq";
    scene.Save(project);
    const std::string scr = MakeSaver(SKENVARA_RUNTIME_PROGRAM, project, dir.path(), "Scaled");
    ASSERT_FALSE(scr.empty());

    struct Form {
        const char* name;
        bool window;  // into a window the test made (else the screen, or the root window itself)
        std::vector<std::string> args;
    };
    const Form forms[] = {{"/s", false, {"/s"}}, {"-root", false, {"-root"}}, {"-window-id", true, {}}};
    struct Scale {
        const char* factor;
        int square;  // the square's side on the screen
    };
    for (const Scale& scale : {Scale{"2", 128}, Scale{"1.5", 96}}) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(form.name) + " at " + scale.factor);
            std::vector<std::string> env = SaverEnvironment(server.display(), dir.path());
            env.push_back(std::string("QT_SCALE_FACTOR=") + scale.factor);
            std::vector<std::string> argv = {scr};
            argv.insert(argv.end(), form.args.begin(), form.args.end());
            Window target = root;
            int right = kWidth - 1, bottom = kHeight - 1;
            if (form.window) {
                target = XCreateSimpleWindow(display, root, 50, 40, 600, 400, 0, 0, 0);
                XMapWindow(display, target);
                XSync(display, False);
                argv.push_back("-window-id");
                argv.push_back(std::to_string(target));
                right = 599;
                bottom = 399;
            }
            const pid_t saver = Spawn(argv, env);
            ASSERT_GT(saver, 0);
            const int in = scale.square - 3, out = scale.square + 3;
            EXPECT_TRUE(WaitForPixels(
                display, target,
                {{0, 0, kYellow}, {in, in, kYellow}, {out, out, kBlue}, {right, bottom, kBlue}}, 20000))
                << std::hex << "square's corner " << ScreenPixel(display, target, in, in) << ", beyond it "
                << ScreenPixel(display, target, out, out) << ", bottom right "
                << ScreenPixel(display, target, right, bottom);
            ::kill(saver, SIGTERM);
            int status = -1;
            EXPECT_TRUE(WaitFor(saver, 10000, &status));
            KillAndReap(saver);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            if (form.window) XDestroyWindow(display, target);
            // The next form starts on a cleared screen.
            XSetWindowBackground(display, root, 0);
            XClearWindow(display, root);
            XSync(display, False);
        }
    }
    XCloseDisplay(display);
}

}  // namespace
}  // namespace skenvara::test
