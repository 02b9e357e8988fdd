// The preview window: its toolbar's commands and enabling, the keys that leave it (and which of them hand
// the armed exit URL over), restarting a stopped scene, keep-visible, and the toolbar's remembered place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

#include "builder/preview/client_test_wnd.h"
#include "builder/preview/preview_toolbar.h"
#include "builder/profile/builder_profile.h"
#include "engine/base/engine_services.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/player/scene_thread.h"
#include "platform/canvas/colour.h"
#include "platform/sync/event.h"
#include "tests/builder/preview/preview_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/on_screen.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

using test::kClsColour;
using test::kExitUrl;
using test::MakeScene;
using test::PixelAt;
using test::WaitFor;

// Answers the player's messages on the GUI thread and makes the player wait for the answer, as the
// builder's notifier does; the wait is bounded, so that a window that never serves it fails the test in
// place of hanging it.
class GuiThreadNotifier : public Notifier {
public:
    int MessageBox(std::string_view, MessageIcon, MessageButtons) override {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) return IDOK;
        auto answered = std::make_shared<ManualResetEvent>();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answered] { answered->Set(); }, Qt::QueuedConnection);
        asked.Set();
        if (answered->Wait(2000)) return IDOK;
        ++unanswered;
        return IDCANCEL;
    }
    ManualResetEvent asked;
    std::atomic<int> unanswered{0};
};

// Plays the whole scene and waits for the end notice.
void PlayToEnd(CClientTestWnd& w) {
    QSignalSpy finished(&w, &CClientTestWnd::playFinished);
    ASSERT_TRUE(w.Go());
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
}

TEST(ClientTestWndTest, ToolbarCommandsTipsKeysAndEnabling) {
    TestServices services;
    auto scene = MakeScene();
    CClientTestWnd w(*scene, services.settings());
    const struct {
        CClientTestWnd::Command id;
        const char* tip;
        QKeySequence keys;
    } rows[] = {
        {CClientTestWnd::kGo, "Go (Ctrl+G)", QKeySequence("Ctrl+G")},
        {CClientTestWnd::kStep, "Step By Step (F5)", QKeySequence("F5")},
        {CClientTestWnd::kPause, "Pause (Ctrl+P)", QKeySequence("Ctrl+P")},
        {CClientTestWnd::kStop, "Stop (Ctrl+S)", QKeySequence("Ctrl+S")},
        {CClientTestWnd::kSound, "Sound (Ctrl+F8)", QKeySequence("Ctrl+F8")},
        {CClientTestWnd::kExit, "Exit (Esc)", QKeySequence()},
        {CClientTestWnd::kKeepVisible, "Keep Visible (Ctrl+V)", QKeySequence("Ctrl+V")},
    };
    for (const auto& row : rows) {
        QAction* act = w.action(row.id);
        ASSERT_NE(act, nullptr) << row.id;
        EXPECT_EQ(act->toolTip(), QString(row.tip));
        EXPECT_EQ(act->shortcut(), row.keys) << row.tip;
        EXPECT_NE(w.toolbar()->button(act), nullptr) << row.tip;
    }

    // Before Go there is nothing to pause or stop.
    EXPECT_FALSE(w.action(CClientTestWnd::kPause)->isEnabled());
    EXPECT_FALSE(w.action(CClientTestWnd::kStop)->isEnabled());
    EXPECT_TRUE(w.action(CClientTestWnd::kGo)->isEnabled());
    QSignalSpy finished(&w, &CClientTestWnd::playFinished);
    ASSERT_TRUE(w.Go());
    EXPECT_TRUE(w.action(CClientTestWnd::kPause)->isEnabled());
    EXPECT_TRUE(w.action(CClientTestWnd::kStop)->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    EXPECT_EQ(w.player(), nullptr);
    EXPECT_FALSE(w.action(CClientTestWnd::kPause)->isEnabled());
    EXPECT_FALSE(w.action(CClientTestWnd::kStop)->isEnabled());
    // The scene was presented, and its last command armed the URL for F12.
    EXPECT_EQ(PixelAt(w, 5, 5), PixelFromColorRef(kClsColour));
    EXPECT_EQ(w.armed_url(), kExitUrl);
    EXPECT_EQ(w.armed_key_mode(), 1);

    bool stopped_sounds = false;
    w.SetSoundStopper([&] { stopped_sounds = true; });
    w.action(CClientTestWnd::kSound)->trigger();
    EXPECT_TRUE(stopped_sounds);
}

TEST(ClientTestWndTest, AcceleratorsReachTheirCommands) {
    TestServices services;
    auto scene = MakeScene(5000);
    CClientTestWnd w(*scene, services.settings());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(w.player(), nullptr);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(w.player(), nullptr);
    // Keep Visible: on at the start, Ctrl+V turns it off.
    EXPECT_TRUE(w.keep_visible());
    QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(w.keep_visible());
    EXPECT_TRUE(w.isVisible());
}

// Which keys leave the preview and which of them hand the armed URL over, by the Url command's key mode.
TEST(ClientTestWndTest, ExitKeysHandTheArmedUrlOverOnce) {
    TestServices services;
    const struct {
        int key_mode;
        Qt::Key key;
        bool closes;
        bool hands_over;
    } rows[] = {
        {1, Qt::Key_Escape, true, false},  // Escape never opens the URL
        {1, Qt::Key_Return, false, false}, {1, Qt::Key_Space, false, false},
        {1, Qt::Key_F12, true, true},      {0, Qt::Key_Return, true, true},
        {0, Qt::Key_F12, false, false},    {2, Qt::Key_Space, true, true},
        {3, Qt::Key_Enter, true, true},    {3, Qt::Key_F12, true, true},
        {-1, Qt::Key_F12, false, false},  // the Url command armed nothing
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.key_mode << " key " << row.key);
        auto scene = MakeScene(0, row.key_mode);
        QPointer<CClientTestWnd> w = new CClientTestWnd(*scene, services.settings());
        w->show();
        QSignalSpy handed(w.data(), &CClientTestWnd::exitUrlRequested);
        PlayToEnd(*w);
        QTest::keyClick(w.data(), row.key);
        QTest::keyClick(w.data(), row.key);  // a second press after the close hands nothing over again
        QCoreApplication::processEvents();
        EXPECT_EQ(!w->isVisible(), row.closes);
        ASSERT_EQ(handed.count(), row.hands_over ? 1 : 0);
        if (row.hands_over) {
            EXPECT_EQ(handed.at(0).at(0).toString(), kExitUrl);
        }
        delete w.data();
    }
}

TEST(ClientTestWndTest, EscapeDuringPlayClosesAndJoinsThePlayer) {
    TestServices services;
    auto scene = MakeScene(10000);
    CClientTestWnd w(*scene, services.settings());
    w.show();
    QSignalSpy handed(&w, &CClientTestWnd::exitUrlRequested);
    ASSERT_TRUE(w.Go());
    ASSERT_TRUE(WaitFor([&] { return PixelAt(w, 0, 0) == PixelFromColorRef(kClsColour); }));
    // What the player drew reaches the screen.
    ASSERT_TRUE(WaitFor([&] { return w.presented() > 0; }));
    EXPECT_EQ(w.grab(QRect(7, 5, 2, 1)).toImage().pixelColor(1, 0), QColor(255, 0, 0));
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }, 2000));
    EXPECT_EQ(w.player(), nullptr);
    EXPECT_EQ(handed.count(), 0);
    // A closed preview starts nothing.
    EXPECT_FALSE(w.Go());
}

// A small change is presented as itself: the screen then shows it over what was presented before.
TEST(ClientTestWndTest, PresentsTheChangedRegionOverWhatWasShown) {
    TestServices services;
    auto scene = MakeScene();
    CClientTestWnd w(*scene, services.settings());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int presents = w.presented();
    w.SetColour(0x000000C0, kSrcCopy);  // red
    ASSERT_TRUE(WaitFor([&] { return w.presented() > presents; }));
    presents = w.presented();
    std::thread player([&] {
        DeviceContext dc(&w.BackBuffer(), w.BackBufferGuard());
        dc.FillSolidRect(10, 8, 5, 4, 0x00C00000);   // blue
        dc.FillSolidRect(40, 30, 2, 2, 0x0000C000);  // green, apart from it
    });
    player.join();
    ASSERT_TRUE(WaitFor([&] { return w.presented() > presents; }));
    const QImage shown = w.screen()->grabWindow(w.winId()).toImage();
    test::ExpectColoursAt(shown, {{0, 0, QColor(192, 0, 0)},
                                  {10, 8, QColor(0, 0, 192)},
                                  {14, 11, QColor(0, 0, 192)},
                                  {15, 11, QColor(192, 0, 0)},
                                  {40, 30, QColor(0, 192, 0)},
                                  {41, 31, QColor(0, 192, 0)},
                                  {42, 31, QColor(192, 0, 0)},
                                  {30, 20, QColor(192, 0, 0)}});
}

TEST(ClientTestWndTest, TheEditorIsBlockedWhileThePreviewIsOpen) {
    TestServices services;
    auto scene = MakeScene();
    QWidget editor;
    editor.show();
    auto* w = new CClientTestWnd(*scene, services.settings(), &editor);
    w->show();
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    w->close();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    delete w;
}

TEST(ClientTestWndTest, StopThenGoRestartsAtTheFirstCommand) {
    TestServices services;
    auto scene = MakeScene(10000);
    CClientTestWnd w(*scene, services.settings());
    ASSERT_TRUE(w.Go());
    ASSERT_TRUE(WaitFor([&] { return PixelAt(w, 0, 0) == PixelFromColorRef(kClsColour); }));
    w.Stop();
    EXPECT_EQ(w.player(), nullptr);
    EXPECT_FALSE(w.action(CClientTestWnd::kStop)->isEnabled());

    // Step: a new player runs the Cls (the background turns red again) and pauses after it.
    w.SetColour(0x00FF00, kSrcCopy);
    ASSERT_TRUE(w.Step());
    ASSERT_NE(w.player(), nullptr);
    EXPECT_EQ(w.player()->WaitForNextPause(0, 5000), 1u);
    EXPECT_EQ(PixelAt(w, 0, 0), PixelFromColorRef(kClsColour));
    EXPECT_EQ(w.armed_key_mode(), -1);
    w.Stop();
}

TEST(ClientTestWndTest, StepPausesAfterEachStepCommandAndGoRunsOn) {
    TestServices services;
    auto scene = MakeScene(0);
    CClientTestWnd w(*scene, services.settings());
    QSignalSpy finished(&w, &CClientTestWnd::playFinished);
    ASSERT_TRUE(w.Step());
    CSceneThread* player = w.player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->WaitForNextPause(0, 5000), 1u);  // after Cls
    ASSERT_TRUE(w.Step());
    EXPECT_EQ(player->WaitForNextPause(1, 5000), 2u);  // after Wait
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(w.Go());  // no pause after the last command: the scene ends
    ASSERT_TRUE(WaitFor([&] { return finished.count() == 1; }));
    EXPECT_EQ(w.armed_key_mode(), 1);
}

TEST(ClientTestWndTest, KeepVisibleHidesTheToolbarWhilePlaying) {
    TestServices services;
    auto scene = MakeScene(0);
    CClientTestWnd w(*scene, services.settings());
    ASSERT_TRUE(w.toolbar_shown());
    ASSERT_TRUE(w.keep_visible());
    EXPECT_TRUE(w.action(CClientTestWnd::kKeepVisible)->isChecked());
    // Kept visible: playing leaves it alone.
    PlayToEnd(w);
    EXPECT_TRUE(w.toolbar_shown());
    w.ToggleKeepVisible();
    ASSERT_FALSE(w.keep_visible());
    EXPECT_FALSE(w.action(CClientTestWnd::kKeepVisible)->isChecked());
    // Not kept: Go hides it and the end of the scene brings it back.
    QSignalSpy finished(&w, &CClientTestWnd::playFinished);
    ASSERT_TRUE(w.Go());
    EXPECT_FALSE(w.toolbar_shown());
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    EXPECT_TRUE(w.toolbar_shown());

    // With the toolbar option off it starts hidden, and Keep Visible shows it without changing the flag.
    scene->GetOptions().show_preview_toolbar = 0;
    CClientTestWnd hidden(*scene, services.settings());
    EXPECT_FALSE(hidden.toolbar_shown());
    EXPECT_TRUE(hidden.keep_visible());
    hidden.ToggleKeepVisible();
    EXPECT_TRUE(hidden.toolbar_shown());
    EXPECT_TRUE(hidden.keep_visible());
    EXPECT_TRUE(hidden.action(CClientTestWnd::kKeepVisible)->isChecked());
}

TEST(ClientTestWndTest, ToolbarStartsTopRightThenStaysWhereTheUserLeftIt) {
    TestServices services;
    auto scene = MakeScene();
    QPoint moved_to;
    {
        CClientTestWnd first(*scene, services.settings());
        const QWidget* bar = first.toolbar();
        EXPECT_EQ(bar->x(), first.width() - bar->width() - 2 * bar->height());
        EXPECT_EQ(bar->y(), bar->height());
        first.toolbar()->MoveInside(QPoint(40, 300));
        moved_to = first.toolbar()->pos();
        first.show();
        first.close();
    }
    EXPECT_EQ(GetProfileInt(services.settings(), "Preview-Bar0", "BarID", 0), CClientTestWnd::kToolbarBarId);
    {
        CClientTestWnd second(*scene, services.settings());
        EXPECT_EQ(second.toolbar()->pos(), moved_to);
    }
    // A place saved on a larger screen is pulled back onto this one.
    WriteProfileInt(services.settings(), "Preview-Bar0", "XPos", 100000);
    WriteProfileInt(services.settings(), "Preview-Bar0", "YPos", -50);
    {
        CClientTestWnd third(*scene, services.settings());
        EXPECT_EQ(third.toolbar()->x(), third.width() - third.toolbar()->width());
        EXPECT_EQ(third.toolbar()->y(), 0);
    }
}

// A Show of an image that does not decode makes the player ask the GUI thread for a message box and wait
// for it. Stopping or destroying the preview then must not wait for the player while the player waits for
// the window's own thread.
TEST(ClientTestWndTest, EndingAPlayWhoseMessageWaitsForTheGuiThreadDoesNotDeadlock) {
    TestServices services;
    GuiThreadNotifier notifier;
    ScopedEngineServices notifying(EngineServicesInForce().With(&notifier));
    auto scene = std::make_unique<CCommandRegistry>();
    CCommandList& list = scene->GetCommandList();
    auto* image = static_cast<CImageText*>(list.Append(std::make_unique<CImageText>()));
    const std::string garbage = "not an image at all";
    image->image.assign(garbage.begin(), garbage.end());
    auto* show = static_cast<CShow*>(list.Append(std::make_unique<CShow>()));
    show->SetTarget(image);
    image->AddDependent(show);
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        notifier.asked.Reset();
        auto w = std::make_unique<CClientTestWnd>(*scene, services.settings());
        ASSERT_TRUE(w->Go());
        // No event loop runs from here on: the player's message stays queued for this thread.
        ASSERT_TRUE(notifier.asked.Wait(5000));
        if (destroy) {
            w.reset();
        } else {
            w->Stop();
            EXPECT_EQ(w->player(), nullptr);
        }
        EXPECT_EQ(notifier.unanswered.load(), 0);
    }
}

// Whether the count of our own threads becomes `n`: a thread the toolkit starts carries the program's
// name until it names itself, which on a loaded machine can be seen for a moment.
bool UnnamedThreadsBecome(int n) {
    return test::WaitUntil([n] { return test::UnnamedThreadCount() == n; }, std::chrono::seconds(10),
                           std::chrono::milliseconds(10));
}

TEST(ClientTestWndTest, DestroyingThePreviewDuringPlayJoinsThePlayer) {
    TestServices services;
    auto scene = MakeScene(10000);
    const int threads_before = test::UnnamedThreadCount();
    for (bool paused : {false, true}) {
        auto w = std::make_unique<CClientTestWnd>(*scene, services.settings());
        ASSERT_TRUE(paused ? w->Step() : w->Go());
        EXPECT_TRUE(UnnamedThreadsBecome(threads_before + 1));  // the count sees the player
        if (paused) {
            ASSERT_EQ(w->player()->WaitForNextPause(0, 5000), 1u);
        }
        w.reset();  // must neither hang on the 10 s Wait nor leave the thread behind
        EXPECT_TRUE(UnnamedThreadsBecome(threads_before));
    }
}

}  // namespace
}  // namespace skenvara
