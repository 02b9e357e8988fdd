// The saver's page and Flash hosts are made on the GUI thread when the player first shows a page or plays a
// movie, never before; the player's calls reach them in order, from the player's own thread.
#include "web/deferred_web_hosts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

namespace skenvara {
namespace {

// The real hosts as far as these tests go: what was asked of them, and on which thread.
struct Calls {
    std::atomic<int> made{0};
    std::atomic<bool> off_gui_thread{false};
    std::vector<std::string> log;  // GUI thread
};

class FakePage : public HtmlPage {
public:
    FakePage(Calls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
    void Kill() override { calls_.log.push_back("kill " + name_); }
    std::optional<Surface> LastPicture(ManualResetEvent&, int) override { return Surface(3, 2); }

private:
    Calls& calls_;
    std::string name_;
};

class FakeMovie : public FlashMovie {
public:
    explicit FakeMovie(Calls& calls) : calls_(calls) {}
    void Stop() override { calls_.log.push_back("stop movie"); }

private:
    Calls& calls_;
};

class FakeHosts : public WebHosts {
public:
    explicit FakeHosts(Calls& calls) : calls_(calls) {}
    bool IsFlashInstalled() const override { return true; }
    std::unique_ptr<HtmlPage> ShowPage(const Rect& rect, const std::string& url,
                                       const std::string&) override {
        Check();
        calls_.log.push_back("page " + url + " " + std::to_string(rect.Width()));
        return std::make_unique<FakePage>(calls_, url);
    }
    std::unique_ptr<FlashMovie> PlayFlash(const FlashStart& start,
                                          std::shared_ptr<ManualResetEvent>) override {
        Check();
        calls_.log.push_back("movie " + start.movie_path);
        return std::make_unique<FakeMovie>(calls_);
    }

private:
    void Check() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) calls_.off_gui_thread = true;
    }
    Calls& calls_;
};

DeferredWebHosts::Make Maker(Calls& calls, bool works = true) {
    return [&calls, works]() -> std::unique_ptr<WebHosts> {
        ++calls.made;
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) calls.off_gui_thread = true;
        if (!works) return nullptr;
        return std::make_unique<FakeHosts>(calls);
    };
}

// Runs `player` on a thread of its own while this (the GUI) thread handles what it queues.
void OnPlayerThread(const std::function<void()>& player) {
    std::atomic<bool> done{false};
    std::thread t([&] {
        player();
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    t.join();
    QCoreApplication::processEvents();
}

class DeferredWebHostsTest : public ::testing::Test {
    int argc_ = 1;
    char name_[5] = "test";
    char* argv_[1] = {name_};
    QCoreApplication app_{argc_, argv_};
};

TEST_F(DeferredWebHostsTest, TheRealHostsAreMadeByTheFirstPageAndTakeEveryCallInOrder) {
    Calls calls;
    DeferredWebHosts hosts(Maker(calls));
    // Answered without making them.
    hosts.IsFlashInstalled();
    hosts.CanShow();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.made, 0);
    EXPECT_FALSE(hosts.made());

    std::optional<Surface> picture;
    ManualResetEvent stop;
    OnPlayerThread([&] {
        // Killed before the GUI thread had the chance to make it: it is made, then killed.
        hosts.ShowPage(Rect{0, 0, 10, 10}, "first", {})->Kill();
        auto second = hosts.ShowPage(Rect{0, 0, 20, 10}, "second", {});
        picture = second->LastPicture(stop, 10000);  // waits for the page to be made
        second->Kill();
        second->Kill();
        FlashStart start;
        start.movie_path = "m.swf";
        hosts.PlayFlash(start, std::make_shared<ManualResetEvent>())->Stop();
    });
    EXPECT_EQ(calls.made, 1);
    EXPECT_FALSE(calls.off_gui_thread);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 3);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"page first 10", "kill first", "page second 20",
                                                   "kill second", "movie m.swf", "stop movie"}));
}

TEST_F(DeferredWebHostsTest, WithoutHostsPagesShowNothingAndMoviesEndAtOnce) {
    Calls calls;
    DeferredWebHosts hosts(Maker(calls, false));
    char movie[] = "/tmp/skv-deferred-XXXXXX";
    const int fd = ::mkstemp(movie);
    ASSERT_GE(fd, 0);
    ::close(fd);
    auto ended = std::make_shared<ManualResetEvent>();
    std::optional<Surface> picture = Surface(1, 1);
    ManualResetEvent stop;
    OnPlayerThread([&] {
        picture = hosts.ShowPage(Rect{0, 0, 10, 10}, "page", {})->LastPicture(stop, 10000);
        FlashStart start;
        start.movie_path = movie;
        hosts.PlayFlash(start, ended);
        ended->Wait(10000);
        hosts.ShowPage(Rect{0, 0, 10, 10}, "again", {})->Kill();
    });
    EXPECT_FALSE(picture);
    EXPECT_TRUE(ended->IsSet());
    EXPECT_NE(::access(movie, F_OK), 0) << "the movie's file was left behind";
    EXPECT_EQ(calls.made, 1) << "hosts that cannot be had are asked for once";
}

TEST_F(DeferredWebHostsTest, APictureIsNotWaitedForPastAStop) {
    Calls calls;
    ManualResetEvent stop;
    stop.Set();
    DeferredWebHosts hosts(Maker(calls));
    // Nothing handles the GUI thread's queue here: only the stop ends the wait.
    EXPECT_FALSE(hosts.ShowPage(Rect{0, 0, 10, 10}, "page", {})->LastPicture(stop, 60000));
}

}  // namespace
}  // namespace skenvara
