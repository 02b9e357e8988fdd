// Many plays on one preview, each ended a different way (at once, in the middle of the Wait, while
// paused, after the scene's end, by a new Go): every player is joined by the window, no thread outlives
// its play, and a stopped play's exit URL never reaches the next one. Also run under the thread sanitizer.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "builder/preview/client_test_wnd.h"
#include "engine/player/scene_thread.h"
#include "tests/builder/preview/preview_test_support.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

TEST(PreviewGoStopCycleTest, TwoHundredPlaysEndCleanly) {
    TestServices services;
    constexpr int kCycles = 200;
    auto scene = test::MakeScene(50, 1);
    {
        // Whatever starts once with the first window and the first thread (the toolkit's threads, a
        // sanitizer's own) is counted before the cycles.
        CClientTestWnd warm_up(*scene, services.settings());
        ASSERT_TRUE(warm_up.Go());
        warm_up.Stop();
        QCoreApplication::processEvents();
    }
    const int threads_before = test::UnnamedThreadCount();
    // Not shown: presenting is the toolkit's work (its painter's pool threads are not instrumented), while
    // the plays, their ends and the URL hand-over are the same for a hidden window.
    CClientTestWnd w(*scene, services.settings());
    QSignalSpy finished(&w, &CClientTestWnd::playFinished);
    QSignalSpy handed(&w, &CClientTestWnd::exitUrlRequested);
    int ended = 0;
    for (int i = 0; i < kCycles; ++i) {
        SCOPED_TRACE(i);
        // On a loaded machine a play can reach its end (and the window notice it) before the Stop: its
        // URL then stays armed like that of any play that ended by itself.
        bool ended_by_itself = false;
        switch (i % 5) {
            case 0:  // stopped at once
                ASSERT_TRUE(w.Go());
                w.Stop();
                break;
            case 1:  // stopped while the player draws and waits
                ASSERT_TRUE(w.Go());
                QTest::qWait(i % 20);
                ended_by_itself = w.player() == nullptr;
                w.Stop();
                break;
            case 2:  // stopped while paused in a step
                ASSERT_TRUE(w.Step());
                ASSERT_EQ(w.player()->WaitForNextPause(0, 5000), 1u);
                w.Stop();
                break;
            case 3:  // played to its end, which the window notices and joins
                ASSERT_TRUE(w.Go());
                ASSERT_TRUE(w.player()->WaitFinished(5000));
                ASSERT_TRUE(test::WaitFor([&] { return w.player() == nullptr; }));
                EXPECT_EQ(w.armed_key_mode(), 1);
                break;
            case 4:  // finished but not yet noticed: Go joins it and starts a new player
                ASSERT_TRUE(w.Go());
                ASSERT_TRUE(w.player()->WaitFinished(5000));
                ASSERT_TRUE(w.Go());
                w.Stop();
                ++ended;  // the finished player ended too
                break;
        }
        ++ended;
        EXPECT_EQ(w.player(), nullptr);
        EXPECT_FALSE(w.action(CClientTestWnd::kStop)->isEnabled());
        if (i % 5 != 3 && !ended_by_itself) {
            // A URL the stopped play armed just before its stop arrives late and must be dropped.
            QCoreApplication::processEvents();
            EXPECT_EQ(w.armed_key_mode(), -1);
        }
    }
    EXPECT_EQ(finished.count(), ended);
    EXPECT_EQ(handed.count(), 0);
    EXPECT_EQ(test::UnnamedThreadCount(), threads_before);
}

}  // namespace
}  // namespace skenvara
