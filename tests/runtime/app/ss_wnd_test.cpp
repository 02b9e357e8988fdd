// The saver window's input wiring on the offscreen platform: which toolkit events close it, and the exit
// URL key. The rules themselves are tested in tests/runtime/saver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <thread>

#include "runtime/app/runtime_app.h"
#include "runtime/app/ss_wnd.h"
#include "tests/support/on_screen.h"

namespace skenvara {
namespace {

struct Input {
    enum Kind { Key, AltKey, Move, Click } kind;
    int key = 0;  // Qt key, or x for a move
    int y = 0;
};

// Feeds `inputs` and reports whether the window closed.
bool ClosesOn(CRuntimeApp& app, ExitProfile profile, const std::vector<Input>& inputs) {
    QPointer<SSWnd> w = new SSWnd(app, false, QSize(200, 150), profile, true);
    w->setGeometry(0, 0, 200, 150);
    w->show();
    for (const Input& in : inputs) {
        if (!w) break;
        switch (in.kind) {
            case Input::Key:
                QTest::keyClick(w.data(), Qt::Key(in.key));
                break;
            case Input::AltKey:
                QTest::keyClick(w.data(), Qt::Key(in.key), Qt::AltModifier);
                break;
            case Input::Move:
                QTest::mouseMove(w.data(), QPoint(in.key, in.y));
                break;
            case Input::Click:
                QTest::mouseClick(w.data(), Qt::LeftButton);
                break;
        }
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const bool closed = !w || !w->isVisible();
    delete w.data();
    return closed;
}

TEST(SSWndTest, InputClosesByProfile) {
    CRuntimeApp app;  // player type 0 until a file is read
    const ExitProfile escape_only{0, 0, 0, 0, 0, 1};
    const ExitProfile keys{0, 0, 0, 0, 1, 0};
    const ExitProfile standard{};
    struct Case {
        ExitProfile profile;
        std::vector<Input> inputs;
        bool closes;
    } cases[] = {
        {escape_only, {{Input::Key, Qt::Key_A}}, false},
        {escape_only, {{Input::Key, Qt::Key_Escape}}, true},
        {keys, {{Input::Key, Qt::Key_Tab}}, true},
        // A key held with Alt counts as a key press, but Alt+F4, the desktop's close shortcut, never ends
        // the saver: only its own exit rules may.
        {escape_only, {{Input::AltKey, Qt::Key_F4}}, false},
        {keys, {{Input::AltKey, Qt::Key_X}}, true},
        {standard, {{Input::Move, 10, 10}}, false},
        {standard, {{Input::Move, 10, 10}, {Input::Move, 40, 30}}, true},
        {standard, {{Input::Click}}, true},
        {escape_only, {{Input::Click}, {Input::Move, 10, 10}, {Input::Move, 40, 30}}, false},
    };
    for (size_t row = 0; row < std::size(cases); ++row)
        EXPECT_EQ(ClosesOn(app, cases[row].profile, cases[row].inputs), cases[row].closes) << "row " << row;
}

TEST(SSWndTest, ExitUrlKeyTakesTheUrlWithoutClosing) {
    CRuntimeApp app;
    QPointer<SSWnd> w = new SSWnd(app, false, QSize(100, 100), ExitProfile{0, 0, 0, 0, 0, 0}, true);
    w->show();
    w->SetExitUrl("http://example.com/", 1);
    QTest::keyClick(w.data(), Qt::Key_Return);
    EXPECT_EQ(app.exit_url(), "");
    QTest::keyClick(w.data(), Qt::Key_F12);
    EXPECT_EQ(app.exit_url(), "http://example.com/");
    EXPECT_TRUE(w->isVisible());
    app.set_exit_url("");  // nothing to open when the test ends
    delete w.data();
}

TEST(SSWndTest, ColourFillsTheBackBuffer) {
    CRuntimeApp app;
    SSWnd w(app, false, QSize(64, 48), ExitProfile{}, true);
    w.SetColour(0x00102030, kSrcCopy);
    EXPECT_EQ(w.GetColour(), 0x00102030u);
    EXPECT_EQ(w.BackBuffer().at(63, 47) & 0xFFFFFF, 0x302010u);  // 0xRRGGBB pixels
}

// Waits, serving the event loop, until `done` holds; false after two seconds.
template <class Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
    return done();
}

// The player draws a small part: only that part is presented, and the screen then shows the new part
// over what was presented before.
TEST(SSWndTest, PresentsOnlyWhatChanged) {
    CRuntimeApp app;
    SSWnd w(app, false, QSize(64, 48), ExitProfile{}, false);
    w.setGeometry(0, 0, 64, 48);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int presents = w.presented();
    w.SetColour(0x000000C0, kSrcCopy);  // red
    ASSERT_TRUE(WaitFor([&] { return w.presented() > presents; }));

    presents = w.presented();
    const int64_t pixels = w.presented_pixels();
    std::thread player([&] {
        DeviceContext dc(&w.BackBuffer(), w.BackBufferGuard());
        dc.FillSolidRect(10, 8, 5, 4, 0x00C00000);  // blue
        dc.FillSolidRect(12, 9, 5, 4, 0x0000C000);  // green, over part of it
    });
    player.join();
    ASSERT_TRUE(WaitFor([&] { return w.presented() > presents; }));
    EXPECT_EQ(w.presented_pixels() - pixels, 7 * 5);  // the box around the two

    const QImage shown = w.screen()->grabWindow(w.winId()).toImage();
    ASSERT_EQ(shown.size(), QSize(64, 48));
    test::ExpectColoursAt(shown, {{0, 0, QColor(192, 0, 0)},
                                  {63, 47, QColor(192, 0, 0)},
                                  {10, 8, QColor(0, 0, 192)},
                                  {11, 11, QColor(0, 0, 192)},
                                  {12, 9, QColor(0, 192, 0)},
                                  {16, 12, QColor(0, 192, 0)},
                                  {17, 9, QColor(192, 0, 0)},
                                  {10, 7, QColor(192, 0, 0)}});
}

// The update run hands its results to the GUI thread as queued calls. Once the window has closed (and
// with it the run), a call that was still queued must not run: a restart would start a player on the
// window that is about to be deleted.
TEST(SSWndTest, CallsQueuedByTheUpdateRunAreDroppedWhenTheWindowCloses) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "open");
        CRuntimeApp app;
        QPointer<SSWnd> w = new SSWnd(app, false, QSize(100, 100), ExitProfile{}, true);
        w->show();
        std::thread run([&app] { app.SetUpdateInterval(7); });
        run.join();
        if (close) w->close();
        QCoreApplication::processEvents();
        EXPECT_EQ(app.update_interval(), close ? 0 : 7);
        delete w.data();
    }
}

// "/a" (change password) tells where the password is changed on this system, not a missing library.
TEST(RuntimeModes, PasswordModeSaysThatTheScreenLockerSetsThePassword) {
    CRuntimeApp app;
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->text();
                box->accept();
            }
    });
    poll.start(5);
    RuntimeCommand command;
    command.mode = RuntimeMode::Password;
    EXPECT_EQ(app.RunMode(command), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("screen locker"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("MPR.DLL")));
}

}  // namespace
}  // namespace skenvara

int main(int argc, char** argv) {
    // Always offscreen: also when the test list is read at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
