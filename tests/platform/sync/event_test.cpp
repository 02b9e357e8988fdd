/*
 * Checks the manual-reset event and WaitForAny. A set event stays set for every waiter until
 * Reset, and timed waits give false when they time out. WaitForAny reports the lowest index among
 * the set events, or kWaitTimeout. Wait takes milliseconds, with 0 as a poll and kInfinite as no
 * limit, and WaitFor takes a std::chrono duration. The threaded cases join their helper threads
 * before the events go out of scope, because the lambdas capture the events by reference.
 */
#include "platform/sync/event.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sync/thread.h"

namespace skenvara {
namespace {

using namespace std::chrono_literals;

TEST(ManualResetEvent, StaysSetUntilReset) {
    ManualResetEvent e;
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    EXPECT_TRUE(e.IsSet());
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(kInfinite));  // manual reset: waiting does not consume the signal
    EXPECT_TRUE(e.WaitFor(0ns));
    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(0));
    // The constructor argument gives the starting state, so an event can begin already set.
    EXPECT_TRUE(ManualResetEvent(true).IsSet());
}

TEST(ManualResetEvent, WaitTimesOutWhenNotSet) {
    ManualResetEvent e;
    EXPECT_FALSE(e.Wait(20));
    EXPECT_FALSE(e.WaitFor(500us));
    // A negative duration counts as a timeout rather than an error or an endless wait.
    EXPECT_FALSE(e.WaitFor(-5ms));
}

TEST(ManualResetEvent, SetWakesEveryWaiterInOtherThreads) {
    ManualResetEvent e;
    std::atomic<int> woken{0};
    std::vector<Thread> waiters(3);
    for (Thread& t : waiters) {
        ASSERT_TRUE(t.Start([&] {
            if (e.Wait(kInfinite)) ++woken;
        }));
    }
    // The pause gives the three waiters time to block before Set. The count of 3 holds either way,
    // because waiting does not consume a manual-reset signal.
    std::this_thread::sleep_for(10ms);
    e.Set();
    for (Thread& t : waiters) t.Join();
    EXPECT_EQ(woken.load(), 3);
}

TEST(ManualResetEvent, TimedWaitReturnsTrueWhenSetMeanwhile) {
    ManualResetEvent e;
    Thread setter;
    ASSERT_TRUE(setter.Start([&] {
        std::this_thread::sleep_for(5ms);
        e.Set();
    }));
    // A 60 s bound is far above the setter's 5 ms sleep, yet it keeps a lost wake-up from hanging
    // the run forever.
    EXPECT_TRUE(e.Wait(60'000));
    setter.Join();
    e.Reset();
    // The setter object is reused after Join. Set may land before or during the wait, and both
    // orders must return true.
    ASSERT_TRUE(setter.Start([&] { e.Set(); }));
    EXPECT_TRUE(e.WaitFor(std::chrono::hours(1000000)));  // past any deadline the clock can hold
}

TEST(WaitForAny, ReturnsLowestSetIndex) {
    std::array<ManualResetEvent, 3> e;
    // A zero timeout only polls, so with nothing set the answer is kWaitTimeout.
    EXPECT_EQ(WaitForAny({&e[0], &e[1], &e[2]}, 0), kWaitTimeout);
    e[2].Set();
    EXPECT_EQ(WaitForAny({&e[0], &e[1], &e[2]}, 0), 2);
    e[1].Set();
    // With indices 1 and 2 both set, the lower index is reported and kInfinite returns at once.
    EXPECT_EQ(WaitForAny({&e[0], &e[1], &e[2]}, kInfinite), 1);
    e[1].Reset();
    // After Reset only index 2 is still set, so the timed wait returns it rather than timing out.
    EXPECT_EQ(WaitForAny({&e[0], &e[1], &e[2]}, 10), 2);
}

TEST(WaitForAny, TimesOutAndHandlesEmptyList) {
    ManualResetEvent a, b;
    EXPECT_EQ(WaitForAny({&a, &b}, 20), kWaitTimeout);
    // An empty list has nothing to wait for, so it returns kWaitTimeout instead of blocking, even
    // with kInfinite.
    EXPECT_EQ(WaitForAny(std::span<ManualResetEvent* const>{}, kInfinite), kWaitTimeout);
}

TEST(WaitForAny, WakesWhenAnotherThreadSetsOne) {
    ManualResetEvent stop, step, unused;
    Thread setter;
    ASSERT_TRUE(setter.Start([&] {
        std::this_thread::sleep_for(5ms);
        step.Set();
    }));
    // No timeout is passed here, and the call returns 1 once the setter's Set on step arrives.
    EXPECT_EQ(WaitForAny({&stop, &step, &unused}), 1);
    setter.Join();
    // The same event listed twice, and waits left behind, leave no trace: a later Set still works.
    step.Reset();
    ASSERT_TRUE(setter.Start([&] { stop.Set(); }));
    // stop appears at both positions, and the lower index, 0, is the one reported.
    EXPECT_EQ(WaitForAny({&stop, &stop}, 60'000), 0);
    setter.Join();
}

// Threads setting, resetting and waiting on shared events at once (ThreadSanitizer watches this one).
// Every waiter must see the final event: a lost wake-up hangs here instead of returning.
TEST(WaitForAny, ConcurrentSetResetAndWaits) {
    // Each round sets one go event for about 50 µs, alternating between the two.
    constexpr int kRounds = 300;
    std::array<ManualResetEvent, 2> go;
    ManualResetEvent done;
    std::atomic<int> finished{0};
    Thread waiter_a, waiter_b, flipper;
    auto wait_loop = [&] {
        while (WaitForAny({&done, &go[0], &go[1]}) != 0) std::this_thread::yield();
        ++finished;
    };
    ASSERT_TRUE(waiter_a.Start(wait_loop));
    ASSERT_TRUE(waiter_b.Start(wait_loop));
    ASSERT_TRUE(flipper.Start([&] {
        for (int i = 0; i < kRounds; ++i) {
            go[i % 2].Set();
            std::this_thread::sleep_for(50us);
            go[i % 2].Reset();
        }
        // done is set last and never reset, so both waiters end once they see it.
        done.Set();
    }));
    flipper.Join();
    waiter_a.Join();
    waiter_b.Join();
    EXPECT_EQ(finished.load(), 2);
}

}  // namespace
}  // namespace skenvara
