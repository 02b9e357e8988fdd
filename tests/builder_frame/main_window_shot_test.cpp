// The main window with the sample project open, on a real X server (a private Xvfb), grabbed from the
// screen into a PNG.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "builder/core/scene_doc.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_view.h"
#include "engine/scene_archive.h"
#include "frame_test_support.h"
#include "tools/scene/sample_scene.h"

namespace skenvara::test {
namespace {

// Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
class PrivateXvfb {
public:
    // Forks, and the child runs Xvfb with its output sent to /dev/null. The parent reads the
    // display number from the pipe for up to 20 seconds. If the pipe fails, pid_ stays -1 and
    // display_ stays empty.
    PrivateXvfb() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        // Child side: it drops the read end, and calls _exit(127) if exec fails, so the test
        // process is never carried on in a second copy.
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, 1);
                ::dup2(null, 2);
            }
            // The write end keeps its descriptor number across exec, so that number is what
            // -displayfd is given.
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Bytes gather until a newline. For example, "5\n" becomes the display ":5".
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            // A 100 ms poll keeps the 20 second deadline checked. Timeouts and poll errors simply
            // loop again.
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            // End of file means every write end is closed, for example Xvfb exited or its exec
            // failed, so there is nothing left to wait for.
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        // With no complete line, display_ stays empty and main leaves DISPLAY and the platform
        // untouched.
        if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
    }
    // Stops and reaps the server. pid_ is -1 when the pipe or fork failed, so there is nothing to
    // stop.
    ~PrivateXvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class MainWindowShotTest : public FrameTest {};

TEST_F(MainWindowShotTest, SampleProjectOnScreen) {
    // main switches to xcb only when Xvfb reported a display. Otherwise this test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    const QString project = Path("Sample.vdq");
    {
        CCommandList list;
        BuildSampleScene(list);
        ASSERT_TRUE(SaveSceneToFile(project.toStdString(), list));
    }
    CSceneDoc doc;
    CMainFrame frame(doc);
    ASSERT_TRUE(frame.OpenDocumentFile(project));
    frame.SceneView()->SelectLines({2}, 2);
    frame.setGeometry(40, 30, 940, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::qWait(300);
    const QPixmap shot = frame.screen()->grabWindow(frame.winId());
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), frame.size());
    // Not a blank grab: the scene list shows lines of several colours.
    const QImage image = shot.toImage();
    // Samples every third pixel on both axes, and more than 20 distinct colours counts as a
    // painted window.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20);

    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    const QString out = QStringLiteral(SKENVARA_SHOT_DIR "/main_window.png");
    ASSERT_TRUE(shot.save(out, "PNG"));
    // The second copy is made only when its folder can be created, and a failed copy does not fail
    // the test.
    if (QDir().mkpath(QStringLiteral("/work/notes/shots"))) {
        QFile::remove(QStringLiteral("/work/notes/shots/main_window.png"));
        QFile::copy(out, QStringLiteral("/work/notes/shots/main_window.png"));
    }
    doc.SetModifiedFlag(false);
}

}  // namespace
}  // namespace skenvara::test

// Starts Xvfb only for real runs. When tests are only being listed, the offscreen platform is used
// and no server is spawned.
int main(int argc, char** argv) {
    bool listing = false;
    // Any argument that contains gtest_list_tests counts as a listing run.
    for (int i = 1; i < argc; ++i) listing = listing || std::strstr(argv[i], "gtest_list_tests") != nullptr;
    std::unique_ptr<skenvara::test::PrivateXvfb> server;
    if (!listing) {
        server = std::make_unique<skenvara::test::PrivateXvfb>();
        if (!server->display().empty()) {
            qputenv("DISPLAY", server->display().c_str());
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application lives in the inner block, so it is destroyed and its X connection closed
    // before server is destroyed at the end of main and Xvfb is killed.
    int result;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
