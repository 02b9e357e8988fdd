// The media preview and the media dialogs it sits beside on a real X server (a private Xvfb): each window
// is grabbed from the screen into a PNG under the shot folder; where the content is known (the video's and
// the movie's colours) its pixels are checked on the screen.
#include <gtest/gtest.h>
#include <unistd.h>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "builder/dialogs/media/media_hosts.h"
#include "builder/dialogs/media/media_preview_dialog.h"
#include "builder/dialogs/media/play_settings_dialog.h"
#include "builder/dialogs/pages/html_settings_dialog.h"
#include "builder/profile/builder_profile.h"
#include "engine/commands/html_commands.h"
#include "engine/commands/media.h"
#include "platform/util/ruffle_location.h"
#include "tests/builder/dialogs/media_preview_fixtures.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/swf_writer.h"
#include "tests/support/window_manager.h"
#include "web/flash_control.h"

namespace skenvara {
namespace {

using test::SoundFolder;

QImage Shot(QWidget& w, const char* name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Paints what is pending now and puts it on the server before the grab reads it back.
    QCoreApplication::sendPostedEvents();
    w.repaint();
    QGuiApplication::sync();
    const QImage image = w.screen()->grabWindow(w.winId()).toImage();
    EXPECT_EQ(image.size(), w.size()) << name;
    QDir().mkpath(QStringLiteral(SKENVARA_SHOT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(SKENVARA_SHOT_DIR "/%1.png").arg(name), "PNG")) << name;
    return image;
}

QRgb ScreenAt(const QWidget& w, QPoint at) {
    const QPoint global = w.mapToGlobal(at);
    return w.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0) | 0xFF000000;
}

// Within a few steps on each channel (the video's colours come back through JPEG).
bool Near(QRgb a, unsigned rgb) {
    return std::abs(qRed(a) - int(rgb >> 16 & 0xFF)) <= 12 &&
           std::abs(qGreen(a) - int(rgb >> 8 & 0xFF)) <= 12 && std::abs(qBlue(a) - int(rgb & 0xFF)) <= 12;
}

class MediaPreviewDisplayTest : public ::testing::Test {
protected:
    std::optional<TestServices> test_services_;
    BuilderServices& services() { return test_services_->services(); }
    BuilderSettings& settings() { return test_services_->settings(); }
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
        test_services_.emplace(QString::fromStdString(folder.File("config")));
    }
    void TearDown() override { test_services_.reset(); }

    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    SoundFolder folder;
};

TEST_F(MediaPreviewDisplayTest, VideoPreviewShowsTheVideoAtItsSize) {
    const test::PreviewAvi avi = test::MakePreviewAvi(folder);
    if (avi.path.empty()) GTEST_SKIP() << "ffmpeg is missing";
    std::string path;
    {
        CMediaPreviewDlg d(kMediaAvi, DialogSoundOutput(services()));
        ASSERT_TRUE(d.Prepare(*test::MediaOf(kMediaAvi, SoundFolder::Read(avi.path))));
        path = d.media_path();
        d.move(100, 80);
        d.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.video_view()->pictures_presented() > 0; }, 10000));
        const QImage shot = Shot(d, "video_preview");
        EXPECT_EQ(shot.size(), QSize(test::kAviWidth, test::kAviHeight));
        // The halves' colours on the screen, and exactly the decoded first frame's pixels.
        EXPECT_TRUE(Near(ScreenAt(d, QPoint(20, 60)), test::kAviLeft)) << std::hex << ScreenAt(d, {20, 60});
        EXPECT_TRUE(Near(ScreenAt(d, QPoint(140, 60)), test::kAviRight))
            << std::hex << ScreenAt(d, {140, 60});
        for (QPoint p : {QPoint(0, 0), QPoint(79, 119), QPoint(80, 0), QPoint(159, 119)})
            EXPECT_EQ(shot.pixel(p) | 0xFF000000, avi.first.at(p.x(), p.y()) | 0xFF000000)
                << p.x() << "," << p.y();
        d.reject();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(MediaPreviewDisplayTest, FlashPreviewLoopsTheMovieAtItsFrameSize) {
    if (!IsRuffleThere()) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    // Chromium refuses to run as root with its sandbox; for anyone else it stays on.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    CMedia movie;
    movie.kind = kMediaFlash;
    movie.data =
        test::MakeSwf(test::SwfSpec{.width = 240, .height = 160, .frames = 3, .background = 0x00C000});
    std::string path;
    {
        CMediaPreviewDlg d(kMediaFlash, DialogSoundOutput(services()));
        ASSERT_TRUE(d.Prepare(movie));
        path = d.media_path();
        EXPECT_TRUE(path.ends_with(".swf"));
        ASSERT_NE(d.flash(), nullptr);
        EXPECT_EQ(d.flash()->widget()->objectName(), "control1425");
        EXPECT_EQ(d.flash()->widget()->contextMenuPolicy(), Qt::NoContextMenu);
        d.move(100, 80);
        d.show();
        EXPECT_EQ(d.size(), QSize(240, 160));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenAt(d, QPoint(120, 80)) == 0xFF00C000; }, 30000))
            << std::hex << ScreenAt(d, QPoint(120, 80));
        // Three frames at ten a second are long over: the movie loops on.
        QTest::qWait(600);
        EXPECT_EQ(d.flash()->metadata().frames, 3);
        EXPECT_EQ(ScreenAt(d, QPoint(2, 2)), 0xFF00C000u);
        Shot(d, "flash_preview");
        d.reject();
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(notifier.messages.empty());
}

// The window ids from the bottom of the window manager's stack to the top.
std::vector<WId> Stacking() {
    std::vector<WId> ids;
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000)) return ids;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    for (const QString& word : out.mid(out.indexOf('#') + 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(word.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// The Flash preview as the media dialog opens it, modal over that dialog on a desktop: a click on the
// media dialog leaves the preview in front of it, and Escape closes the preview also while the movie has
// the keyboard focus.
TEST_F(MediaPreviewDisplayTest, FlashPreviewStaysInFrontAndClosesOnEscape) {
    if (!IsRuffleThere()) GTEST_SKIP() << "Ruffle is not installed (scripts/install-deps)";
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    test::WindowManager manager;
    ASSERT_TRUE(manager.ok());
    QDialog owner;
    owner.setWindowTitle(QStringLiteral("Media"));
    owner.setWindowModality(Qt::ApplicationModal);
    owner.setGeometry(40, 40, 400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CMedia movie;
    movie.kind = kMediaFlash;
    movie.data =
        test::MakeSwf(test::SwfSpec{.width = 160, .height = 120, .frames = 3, .background = 0x00C000});
    CMediaPreviewDlg d(kMediaFlash, DialogSoundOutput(services()), &owner);
    ASSERT_TRUE(d.Prepare(movie));
    const std::string path = d.media_path();
    bool in_front = false, escaped = false;
    QTimer::singleShot(0, &d, [&] {
        const bool shown = QTest::qWaitFor([&] { return ScreenAt(d, QPoint(80, 60)) == 0xFF00C000; }, 30000);
        EXPECT_TRUE(shown) << std::hex << ScreenAt(d, QPoint(80, 60));
        // A real click on the media dialog, beside the preview, through the X server and the manager.
        const QPoint beside = owner.mapToGlobal(QPoint(380, 280));
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(beside.x()),
                           QString::number(beside.y()), QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(test::WaitForWindowManager(10000)) << "the window manager did not answer";
        const std::vector<WId> stack = Stacking();
        const auto at = [&](WId id) { return std::find(stack.begin(), stack.end(), id) - stack.begin(); };
        // The manager stacks the client windows (the frames' clients): the preview must lie above.
        const auto mine = at(d.winId()), theirs = at(owner.winId()), none = std::ptrdiff_t(stack.size());
        in_front = mine != none && theirs != none && mine > theirs;
        // A real click in the movie gives it the keyboard focus, then a real Escape.
        const QPoint movie_centre = d.mapToGlobal(QPoint(80, 60));
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(movie_centre.x()),
                           QString::number(movie_centre.y()), QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return d.flash()->widget()->isAncestorOf(QApplication::focusWidget()); }, 5000));
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        escaped = QTest::qWaitFor([&] { return !d.isVisible(); }, 5000);
        if (!escaped) d.reject();  // never hang the test
    });
    EXPECT_EQ(d.DoModal(), QDialog::Rejected);
    EXPECT_TRUE(in_front);
    EXPECT_TRUE(escaped);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(MediaPreviewDisplayTest, MediaDialogsOnScreen) {
    CPlay play;
    // As the Play dialog hands it over for a movie without a size of its own.
    play.param.wait.width = 240;
    play.param.wait.height = 160;
    CPlaySettingsDlg settings(play.param.wait, play, kMediaFlash, Size{240, 160});
    settings.move(40, 40);
    settings.show();
    Shot(settings, "play_settings_flash");
    settings.reject();

    CShowHtml show;
    CHtmlSettingsDlg show_dlg(services(), show.display, show);
    show_dlg.move(40, 40);
    show_dlg.show();
    const QImage show_shot = Shot(show_dlg, "html_settings_show");
    show_dlg.reject();

    CHideHtml hide;
    CHtmlSettingsDlg hide_dlg(CDisplayParam{}, hide);
    hide_dlg.move(40, 40);
    hide_dlg.show();
    const QImage hide_shot = Shot(hide_dlg, "html_settings_hide");
    hide_dlg.reject();
    // Hide mode is the shorter window.
    EXPECT_LT(hide_shot.height(), show_shot.height());
}

}  // namespace
}  // namespace skenvara
