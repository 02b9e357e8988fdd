// The preview under Xvfb with a page and a Flash movie over its scene: both show at their rectangles, and
// a hundred Go/Stop cycles end every play at once, close every page and movie and leave no file behind; a
// page loaded from a file outlives the play that showed it, until Stop or the next Go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "builder/preview/client_test_wnd.h"
#include "engine/commands/html_commands.h"
#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "platform/util/ruffle_location.h"
#include "platform/util/temp_folder.h"
#include "tests/builder/preview/preview_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/swf_writer.h"

namespace skenvara {
namespace {

constexpr QRgb kBlue = 0xFF2040C0, kGreen = 0xFF00C000, kMagenta = 0xFFC000C0;

QRgb ScreenAt(int x, int y) {
    return QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) | 0xFF000000;
}

// A blue Cls, then a page of `width` x `height` at x, y, without content.
CShowHtml* AddBlueThenPage(CCommandList& list, int x, int y, int width, int height) {
    auto* cls = static_cast<CCls*>(list.Append(std::make_unique<CCls>()));
    cls->param.colour = 0xC04020;  // blue, as 0xBBGGRR
    auto* show = static_cast<CShowHtml*>(list.Append(std::make_unique<CShowHtml>()));
    show->display.start_x_mode = show->display.start_y_mode = kPosAbsolute;
    show->display.start_x = x;
    show->display.start_y = y;
    show->display.end_x = width;
    show->display.end_y = height;
    return show;
}

// A Flash movie of `movie`'s spec playing at (400, 300) without waiting, looping, then a long wait.
CPlayWaitParam& AddMovieThenWait(CCommandList& list, const test::SwfSpec& movie) {
    auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
    media->kind = kMediaFlash;
    media->data = test::MakeSwf(movie);
    auto* play = static_cast<CPlay*>(list.Append(std::make_unique<CPlay>()));
    play->SetTarget(media);
    media->AddDependent(play);
    play->param.wait.wait = 0;
    play->param.wait.loop = 1;
    play->param.wait.x = 400;
    play->param.wait.y = 300;
    static_cast<CWait*>(list.Append(std::make_unique<CWait>()))->param.milliseconds = 100000;
    return play->param.wait;
}

std::unique_ptr<CCommandRegistry> WebScene() {
    auto registry = std::make_unique<CCommandRegistry>();
    CCommandList& list = registry->GetCommandList();
    CShowHtml* show = AddBlueThenPage(list, 50, 60, 200, 100);
    show->name = "page.htm";
    const std::string page = "<html><body style='margin:0;background:#00c000'></body></html>";
    show->data.assign(page.begin(), page.end());
    AddMovieThenWait(list, test::SwfSpec{.width = 100, .height = 80, .background = 0xC000C0});
    return registry;
}

size_t TempFiles() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolderPath()))
        n += entry.is_regular_file();
    return n;
}

// First: after a hundred cycles the web engine of a sanitizer build takes most of a minute to show a page.
TEST(PreviewWebDisplayTest, PageOfAnEndedPlayStaysUntilStop) {
    TestServices services;
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const QString page_file = QDir(GetTempFolderPath().c_str()).filePath("kept.html");
    {
        QFile file(page_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body style='margin:0;background:#00c000'></body></html>");
    }
    CCommandRegistry scene;
    CShowHtml* show = AddBlueThenPage(scene.GetCommandList(), 100, 100, 120, 80);
    ASSERT_TRUE(show->LoadFile(page_file.toStdString()));
    QFile::remove(page_file);
    CClientTestWnd w(scene, services.settings());
    w.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const size_t files_before = TempFiles();

    // The scene ends as soon as the page is asked for; the page comes and stays.
    QSignalSpy finished(&w, &CClientTestWnd::playFinished);
    ASSERT_TRUE(w.Go());
    ASSERT_TRUE(test::WaitFor([&] { return !finished.isEmpty(); }, 10000));
    EXPECT_EQ(w.player(), nullptr);
    EXPECT_TRUE(w.action(CClientTestWnd::kStop)->isEnabled());
    ASSERT_TRUE(
        test::WaitFor([] { return ScreenAt(100, 100) == kGreen && ScreenAt(219, 179) == kGreen; }, 30000))
        << std::hex << ScreenAt(100, 100);
    // Nothing to wait on: what is checked is that the page stays a while after the scene's end.
    QTest::qWait(1000);
    EXPECT_EQ(ScreenAt(150, 150), kGreen);
    EXPECT_EQ(test::OpenHosts(w), 1);

    // Stop closes it and its file goes.
    w.Stop();
    EXPECT_FALSE(w.action(CClientTestWnd::kStop)->isEnabled());
    EXPECT_TRUE(test::WaitFor([] { return ScreenAt(150, 150) == kBlue; }, 10000))
        << std::hex << ScreenAt(150, 150);
    EXPECT_TRUE(test::WaitFor([&] { return test::OpenHosts(w) == 0 && TempFiles() == files_before; }))
        << test::OpenHosts(w) << " hosts, " << TempFiles() << " files";

    // A new Go closes the page that the play before it left.
    finished.clear();
    ASSERT_TRUE(w.Go());
    ASSERT_TRUE(test::WaitFor([&] { return !finished.isEmpty() && ScreenAt(150, 150) == kGreen; }, 30000));
    show->display.start_x = 300;
    ASSERT_TRUE(w.Go());
    EXPECT_TRUE(
        test::WaitFor([] { return ScreenAt(150, 150) == kBlue && ScreenAt(350, 150) == kGreen; }, 30000))
        << std::hex << ScreenAt(150, 150) << " " << ScreenAt(350, 150);
    w.close();
    EXPECT_TRUE(test::WaitFor([&] { return test::OpenHosts(w) == 0 && TempFiles() == files_before; }));
}

// A timed movie over the scene: the first thing its area shows that is not the scene is the movie (no
// empty page, no loading box), and its play time of two seconds counts from that first frame.
TEST(PreviewWebDisplayTest, TimedMovieShowsFromItsFirstFrameForItsWholeTime) {
    TestServices services;
    if (!IsRuffleThere()) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    CCommandRegistry scene;
    CCommandList& list = scene.GetCommandList();
    auto* cls = static_cast<CCls*>(list.Append(std::make_unique<CCls>()));
    cls->param.colour = 0xC04020;  // blue, as 0xBBGGRR
    CPlayWaitParam& timed = AddMovieThenWait(
        list, test::SwfSpec{.width = 160, .height = 120, .frames = 5, .background = 0xC000C0});
    timed.timed = 1;
    timed.timed_milliseconds = 2000;
    CClientTestWnd w(scene, services.settings());
    w.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.Go());
    ASSERT_TRUE(test::WaitFor([] { return ScreenAt(480, 360) == kBlue; }, 10000));

    // Every colour the movie's centre shows, in order, with when it came; until the movie's end.
    std::vector<std::pair<QRgb, qint64>> seen{{kBlue, 0}};
    QElapsedTimer clock;
    clock.start();
    const auto movie_seen = [&] {
        return std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.first == kMagenta; });
    };
    while (clock.elapsed() < 90000 && !(movie_seen() && seen.back().first == kBlue)) {
        const QRgb now = ScreenAt(480, 360);
        if (now != seen.back().first) seen.emplace_back(now, clock.elapsed());
        QTest::qWait(2);
    }
    std::string text;
    for (const auto& [colour, at] : seen)
        text += QString::number(colour, 16).toStdString() + "@" + std::to_string(at) + " ";
    ASSERT_TRUE(movie_seen()) << text;
    // Neither the page nor the player's loading stands in the movie's place: at most a glimpse of a
    // compositor frame comes before the movie (before, a box stood there for seconds).
    qint64 other = 0;
    for (size_t i = 1; i + 1 < seen.size(); ++i)
        if (seen[i].first != kMagenta && seen[i].first != kBlue) other += seen[i + 1].second - seen[i].second;
    EXPECT_LT(other, 150) << text;
    const auto first =
        std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first == kMagenta; });
    const qint64 shown = seen.back().second - first->second;
    // Counted from the first frame, not from when the movie was read (a second or more before it draws):
    // about the two seconds show. The page says "drawn" when its compositor has the frame; on a loaded
    // machine the frame reached the screen up to 280 ms after that.
    EXPECT_GE(shown, 1500) << text;
    EXPECT_LT(shown, 5000) << text;
    w.Stop();
}

TEST(PreviewWebDisplayTest, PageAndMovieShowAndAHundredGoStopCyclesLeaveNothing) {
    TestServices services;
    if (!IsRuffleThere()) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    // Chromium refuses to run as root with its sandbox; for anyone else it stays on. Read when the first
    // page starts.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    auto scene = WebScene();
    CClientTestWnd w(*scene, services.settings());
    w.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const size_t files_before = TempFiles();

    ASSERT_TRUE(w.Go());
    EXPECT_TRUE(test::WaitFor(
        [] {
            return ScreenAt(50, 60) == kGreen && ScreenAt(249, 159) == kGreen &&
                   ScreenAt(250, 160) == kBlue && ScreenAt(40, 60) == kBlue && ScreenAt(450, 340) == kMagenta;
        },
        30000))
        << std::hex << ScreenAt(50, 60) << " " << ScreenAt(450, 340);
    w.Stop();
    EXPECT_TRUE(test::WaitFor([&] { return test::OpenHosts(w) == 0; }, 10000));
    EXPECT_TRUE(test::WaitFor([&] { return ScreenAt(60, 70) != kGreen && ScreenAt(450, 340) != kMagenta; }));

    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(w.Go());
        QTest::qWait(i % 40);
        w.Stop();
        ASSERT_EQ(w.player(), nullptr);
    }
    EXPECT_TRUE(test::WaitFor([&] { return test::OpenHosts(w) == 0 && TempFiles() == files_before; }, 30000))
        << test::OpenHosts(w) << " hosts, " << TempFiles() << " files";
}

}  // namespace
}  // namespace skenvara
