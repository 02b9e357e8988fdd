/*
 * Checks Thread, an object that owns at most one running body. Start refuses while a thread is
 * held, and Join waits for it and makes the object startable again. Leaving scope or being
 * move-assigned joins whatever the object still holds. An exception thrown by the body is kept and
 * rethrown by Join, and a body that joins its own Thread gets std::logic_error. Bodies that must
 * still be running while the test checks state block on a ManualResetEvent that the test sets
 * afterwards.
 */
#include "platform/sync/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "platform/sync/event.h"

namespace skenvara {
namespace {

using namespace std::chrono_literals;

TEST(Thread, RunsBodyAndJoins) {
    Thread t;
    EXPECT_FALSE(t.joinable());
    t.Join();  // nothing held: nothing to do
    int result = 0;
    ManualResetEvent release;
    ASSERT_TRUE(t.Start([&] {
        release.Wait();
        result = 42;
    }));
    EXPECT_TRUE(t.joinable());
    EXPECT_TRUE(t.IsRunning());
    EXPECT_FALSE(t.Start([] {})) << "one thread at a time";
    release.Set();
    t.Join();
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(t.joinable());
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.Start([&] { result = 7; })) << "a joined object may start again";
    t.Join();
    EXPECT_EQ(result, 7);
}

TEST(Thread, DestructorJoinsARunningThread) {
    std::atomic<bool> finished{false};
    {
        Thread t;
        ASSERT_TRUE(t.Start([&] {
            std::this_thread::sleep_for(20ms);
            finished = true;
        }));
    }
    // This holds only if leaving the scope waited for the 20 ms body instead of letting it run on.
    EXPECT_TRUE(finished);
}

TEST(Thread, MovesOwnershipAndJoinsTheReplacedThread) {
    std::atomic<int> finished{0};
    ManualResetEvent release;
    Thread a;
    ASSERT_TRUE(a.Start([&] {
        release.Wait();
        ++finished;
    }));
    Thread b(std::move(a));
    EXPECT_FALSE(a.joinable());  // NOLINT(bugprone-use-after-move): moved-from state is specified
    EXPECT_TRUE(b.joinable());

    Thread c;
    ASSERT_TRUE(c.Start([&] { ++finished; }));
    release.Set();
    c = std::move(b);  // joins c's first thread before taking b's
    // c's earlier body has already finished, because the assignment joined it. b's body may not
    // have finished yet, hence at least 1.
    EXPECT_GE(finished.load(), 1);
    c.Join();
    EXPECT_EQ(finished.load(), 2);
}

TEST(Thread, JoinRethrowsWhatTheBodyThrew) {
    Thread t;
    ASSERT_TRUE(t.Start([] { throw std::runtime_error("bad scene"); }));
    EXPECT_THROW(t.Join(), std::runtime_error);
    // After the rethrow the thread counts as joined, so a second Join neither throws nor rethrows
    // again.
    EXPECT_FALSE(t.joinable());
    EXPECT_NO_THROW(t.Join());
}

TEST(Thread, JoiningItselfIsRefused) {
    Thread t;
    bool refused = false;
    ManualResetEvent started;
    ASSERT_TRUE(t.Start([&] {
        // Waiting here ensures Start has returned and t holds this thread before the body calls
        // t.Join on itself.
        started.Wait();
        try {
            t.Join();
        } catch (const std::logic_error&) {
            refused = true;
        }
    }));
    started.Set();
    t.Join();
    EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace skenvara
