// The download thread and its controller against lighttpd: what the program is asked to do after a
// completed, a failed, a redirected and a stopped run, and that stopping ends a stalled run at once.
#include "runtime/update/download_controller.h"

#include <chrono>
#include <mutex>

#include <gtest/gtest.h>

#include "runtime/profile_keys.h"
#include "runtime/saver/progress_screen.h"
#include "tests/runtime/update/update_test_support.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

using namespace std::chrono_literals;
using test::CannedServer;
using test::SiteScene;
using test::SiteServer;

// A profile that the download thread and the test may use at once.
class LockedProfile : public MemoryProfileStore {
protected:
    std::optional<int> ReadInt(std::string_view s, std::string_view n) const override {
        std::lock_guard l(m_);
        return MemoryProfileStore::ReadInt(s, n);
    }
    std::optional<std::string> ReadText(std::string_view s, std::string_view n) const override {
        std::lock_guard l(m_);
        return MemoryProfileStore::ReadText(s, n);
    }
    bool WriteInt(std::string_view s, std::string_view n, int v) override {
        std::lock_guard l(m_);
        return MemoryProfileStore::WriteInt(s, n, v);
    }
    bool WriteText(std::string_view s, std::string_view n, const std::string& v) override {
        std::lock_guard l(m_);
        return MemoryProfileStore::WriteText(s, n, v);
    }
    bool RemoveValue(std::string_view s, std::string_view n) override {
        std::lock_guard l(m_);
        return MemoryProfileStore::RemoveValue(s, n);
    }

private:
    mutable std::mutex m_;
};

class RecordingHost : public UpdateHost {
public:
    UpdateSettings settings;
    LockedProfile profile;
    CDownloadProgressScreen progress;
    DownloadProgress download_progress;
    bool always_check = false;

    UpdateSettings CurrentUpdateSettings() override { return settings; }
    ProfileStore& UpdateProfile() override { return profile; }
    CDownloadProgressScreen* UpdateProgress() override { return &progress; }
    DownloadProgress* UpdateDownloadProgress() override { return &download_progress; }
    void RestartPlayer(const std::string& path) override { Record("restart " + path); }
    void FollowRedirect(const std::string& base, const std::string& script) override {
        Record("redirect " + base + " " + script);
    }
    void SetUpdateInterval(int minutes) override { Record("interval " + std::to_string(minutes)); }
    void CloseForNewerFormat() override { Record("newer format"); }
    bool TakeFirstRun() override { return first_run.exchange(false); }
    bool AlwaysCheck() override { return always_check; }

    std::vector<std::string> TakeCalls() {
        std::lock_guard l(m_);
        return std::exchange(calls_, {});
    }
    std::atomic<bool> first_run{true};

private:
    void Record(std::string call) {
        std::lock_guard l(m_);
        calls_.push_back(std::move(call));
    }
    std::mutex m_;
    std::vector<std::string> calls_;
};

class DownloadControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!site_.skip_reason().empty()) GTEST_SKIP() << site_.skip_reason();
        ASSERT_TRUE(site_.Publish("site", SiteScene{}));
        host_.settings.script_name = "promo.html";
        host_.settings.module_title = "promo";
        host_.settings.cache_root = site_.dir() / "cache";
        host_.settings.proxy_mode = 0;
        host_.settings.connect_timeout = 3s;
        host_.settings.read_timeout = 3s;
    }
    // Starts a run and waits until it completed or failed (the idle event, or the thread's end).
    void RunToEnd(CDownloadController& c, const std::string& base) {
        ASSERT_TRUE(c.Start(base));
        EXPECT_FALSE(c.idle());
        for (int i = 0; i < 200 && !c.idle() && c.last_run_code() == -1; ++i) c.WaitIdle(50);
    }
    std::string ScenePath(int n) const {
        return VersionCache(site_.dir() / "cache", "promo").VersionFolder(n) + "/promo.vdq";
    }

    test::ScopedEnvironment env_;
    SiteServer site_;
    RecordingHost host_;
};

TEST_F(DownloadControllerTest, CompletedRunsRestartOnlyForNewScenes) {
    CDownloadController c(host_);
    RunToEnd(c, site_.url("/site"));
    ASSERT_TRUE(c.idle());
    EXPECT_EQ(host_.TakeCalls(), (std::vector<std::string>{"interval 5", "restart " + ScenePath(0)}));
    // A finished run blocks Start until Stop cleans it up.
    EXPECT_FALSE(c.Start(site_.url("/site")));
    c.Stop(false);
    EXPECT_FALSE(c.has_thread());

    host_.profile.Set(profile::kLastUpdate, 0);
    RunToEnd(c, site_.url("/site"));
    c.Stop(false);
    EXPECT_EQ(host_.TakeCalls(), std::vector<std::string>{"interval 5"});
    EXPECT_GT(host_.profile.Get(profile::kLastUpdate), 0);
}

TEST_F(DownloadControllerTest, FirstRunWithAlwaysCheckPlaysTheLatestScene) {
    {
        CDownloadController c(host_);
        RunToEnd(c, site_.url("/site"));
    }
    host_.TakeCalls();
    host_.first_run = true;
    host_.always_check = true;
    CDownloadController c(host_);
    RunToEnd(c, site_.url("/site"));
    EXPECT_EQ(host_.TakeCalls(), (std::vector<std::string>{"interval 5", "restart " + ScenePath(0)}));
    EXPECT_FALSE(host_.first_run);
}

TEST_F(DownloadControllerTest, FailedRunBlocksTheSession) {
    CDownloadController c(host_);
    ASSERT_TRUE(c.Start(site_.url("/missing")));
    // A forced stop during the failure pause ends it (the time it takes is measured in bench/update). The
    // run's code is set as the pause begins.
    ASSERT_TRUE(test::WaitUntil([&] { return c.last_run_code() == kRunNoPage; }, 10s));
    c.Stop(true);
    EXPECT_EQ(c.last_run_code(), kRunNoPage);
    EXPECT_EQ(host_.profile.Get(profile::kSessionStatus), 1);
    EXPECT_FALSE(c.idle());
    EXPECT_FALSE(c.Start(site_.url("/site")));
    EXPECT_TRUE(host_.TakeCalls().empty());
}

// A server that cannot be reached (one that comes up later): the run says so on the download screen and,
// after its pause, lets the next run start; that one finds the server and plays what it fetched.
TEST_F(DownloadControllerTest, UnreachableServerIsTriedAgainOnceItAnswers) {
    SiteServer later(false, {}, /*start=*/false);
    ASSERT_TRUE(later.Publish("site", SiteScene{}));
    CDownloadController c(host_);
    ASSERT_TRUE(c.Start(later.url("/site")));
    EXPECT_TRUE(c.WaitIdle(10000));
    EXPECT_EQ(c.last_run_code(), kRunInternetError);
    EXPECT_EQ(host_.progress.status_code(), CDownloadProgressScreen::kStatusUnreachable);
    EXPECT_EQ(host_.progress.StatusText(), "The server cannot be reached, will try again in a minute");
    EXPECT_EQ(host_.profile.Get(profile::kSessionStatus), 0);
    EXPECT_TRUE(host_.TakeCalls().empty());

    ASSERT_TRUE(later.Start()) << later.skip_reason();
    c.Stop(false);
    RunToEnd(c, later.url("/site"));
    EXPECT_EQ(c.last_run_code(), -1);
    EXPECT_EQ(host_.progress.status_code(), 0);
    EXPECT_EQ(host_.TakeCalls(), (std::vector<std::string>{"interval 5", "restart " + ScenePath(0)}));
}

TEST_F(DownloadControllerTest, RedirectIsFollowedAtMostThreeTimesPerSession) {
    ASSERT_TRUE(site_.Publish("moved", SiteScene{}));
    test::WriteFile(
        site_.www("site/promo_config.html"),
        "<ZORVConfig><!--\r\n<UpdateData Version=500>\r\n<Update TimeType=0>5</Update>\r\n<Redirect>" +
            site_.url("/moved/next.html") + "</Redirect>\r\n</UpdateData>\r\n--></ZORVConfig>\r\n");
    CDownloadController c(host_);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        RunToEnd(c, site_.url("/site"));
        ASSERT_TRUE(c.WaitIdle(5000));
        c.Stop(false);
        const auto calls = host_.TakeCalls();
        if (i < 3) {
            EXPECT_EQ(calls, std::vector<std::string>{"redirect " + site_.url("/moved") + " next.html"});
        } else {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back(), "restart " + ScenePath(0));
        }
    }
}

TEST_F(DownloadControllerTest, NewerFormatClosesTheSaver) {
    test::WriteFile(site_.www("site/promo.html"), "<ZORV><!--VERSION 600;--></ZORV>");
    CDownloadController c(host_);
    RunToEnd(c, site_.url("/site"));
    EXPECT_TRUE(c.WaitIdle(1000));
    EXPECT_EQ(host_.TakeCalls(), std::vector<std::string>{"newer format"});
    EXPECT_EQ(host_.profile.Get(profile::kSessionStatus), 0);
}

TEST_F(DownloadControllerTest, StopEndsAStalledRunWithinASecond) {
    CannedServer stalled("");
    host_.settings.read_timeout = 60s;  // a run that is not stopped ends with code 0 after this
    CDownloadController c(host_);
    ASSERT_TRUE(c.Start(stalled.url("/site")));
    ASSERT_TRUE(test::WaitUntil([&] { return !stalled.requests().empty(); }, 10s));
    c.Stop(true);
    EXPECT_FALSE(c.has_thread());
    // Stopped (run code 7, without the pause): no restart.
    EXPECT_EQ(c.last_run_code(), kRunStopped);
    EXPECT_TRUE(host_.TakeCalls().empty());
}

}  // namespace
}  // namespace skenvara
