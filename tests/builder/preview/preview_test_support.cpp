/*
 * Supplies what the preview tests share: a three-command scene, pixel reads from the preview's
 * back buffer, event-loop waits, a count of threads named like the program, and a count of open
 * web hosts. It also holds the test runner's entry point, which builds one QApplication before any
 * test runs.
 */
#include "tests/builder/preview/preview_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "builder/preview/client_test_wnd.h"
#include "builder/profile/builder_profile.h"
#include "engine/commands/simple_commands.h"
#include "tests/support/builder_test_services.h"
#include "web/window_web_hosts.h"

namespace skenvara::test {

// Appends Cls, Wait and Url in that order, so a play paints kClsColour, waits wait_ms, then arms
// kExitUrl for key_mode.
std::unique_ptr<CCommandRegistry> MakeScene(int wait_ms, int key_mode) {
    auto scene = std::make_unique<CCommandRegistry>();
    CCommandList& list = scene->GetCommandList();
    auto cls = std::make_unique<CCls>();
    cls->param.colour = kClsColour;
    list.Append(std::move(cls));
    auto wait = std::make_unique<CWait>();
    wait->param.milliseconds = wait_ms;
    list.Append(std::move(wait));
    auto url = std::make_unique<CUrl>();
    url->key_mode = key_mode;
    url->url = kExitUrl.toStdString();
    list.Append(std::move(url));
    return scene;
}

Pixel PixelAt(CClientTestWnd& w, int x, int y) {
    SurfaceGuard* guard = w.BackBufferGuard();
    // The pixel is read only between Lock and Unlock; Unlock is handed an empty Rect.
    guard->Lock();
    const Pixel p = w.BackBuffer().at(x, y);
    guard->Unlock(Rect{});
    return p;
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
    return QTest::qWaitFor(done, timeout_ms);
}

namespace {

std::string FirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

// A thread counts when its comm equals the process's own, so threads the toolkit renamed are left
// out.
int UnnamedThreadCount() {
    // The toolkit names its own threads (its pool's threads come and go with large image work); a
    // thread of ours carries the program's name.
    const std::string program = FirstLine("/proc/self/comm");
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        if (FirstLine(entry.path() / "comm") == program) ++count;
    return count;
}

int OpenHosts(CClientTestWnd& w) {
    auto* hosts = dynamic_cast<WindowWebHosts*>(w.web_hosts());
    EXPECT_NE(hosts, nullptr) << "the preview's hosts are not the linked ones";
    // A non-fatal failure is recorded first; -1 then tells a wrong host type apart from zero open
    // hosts.
    return hosts ? hosts->open_hosts() : -1;
}

}  // namespace skenvara::test

int main(int argc, char** argv) {
    // An environment that already names a platform keeps it; otherwise offscreen is used. This has
    // to happen before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The toolbar's place is kept in the builder's settings: keep the tests' settings to themselves.
    skenvara::TestServices services;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
