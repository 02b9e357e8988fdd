// The update run against web files that the make code wrote, served by lighttpd on 127.0.0.1: versions
// are built, kept and published as the server's files change, failures keep the last good scene, and the
// credentials, proxy and certificate rules hold.
#include "runtime/update/script_updater.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/commands/image_text.h"
#include "runtime/profile_keys.h"
#include "runtime/saver/progress_screen.h"
#include "saver_file/scene_loader.h"
#include "tests/runtime/update/update_test_support.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CannedServer;
using test::SiteScene;
using test::SiteServer;

std::vector<std::string> Filter(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

class ScriptUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!site_.skip_reason().empty()) GTEST_SKIP() << site_.skip_reason();
        std::string error;
        ASSERT_TRUE(site_.Publish("site", SiteScene{}, &error)) << error;
    }

    UpdateSettings Settings() const {
        UpdateSettings s;
        s.script_name = "promo.html";
        s.module_title = "promo";
        s.cache_root = site_.dir() / "cache";
        s.proxy_mode = 0;
        s.connect_timeout = 3s;
        s.read_timeout = 3s;
        return s;
    }
    // One run; the run code, or -1 when it completed.
    int RunOnce(const std::string& base_url, UpdateSettings s, bool* changed = nullptr,
                std::string* why = nullptr) {
        CScriptUpdater updater(std::move(s), profile_, &progress_);
        updater.Init(base_url);
        DownloadStop stop;
        try {
            updater.Run(stop);
        } catch (const CZorvException& e) {
            if (why) *why = e.message();
            return e.code();
        }
        if (changed) *changed = updater.changed();
        return -1;
    }
    int RunOnce(const std::string& base_url, bool* changed = nullptr) {
        std::string why;
        const int code = RunOnce(base_url, Settings(), changed, &why);
        EXPECT_EQ(code, -1) << why;
        return code;
    }
    VersionCache Cache() const { return VersionCache(site_.dir() / "cache", "promo"); }
    // Entries of the title folder that are not published versions (left-over staging folders).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(Cache().TitleFolder()))
            if (!VersionCache::ParseVersionName(e.path().filename().string()))
                out.push_back(e.path().filename());
        return out;
    }

    test::ScopedEnvironment env_;
    SiteServer site_;
    MemoryProfileStore profile_;
    CDownloadProgressScreen progress_;
};

TEST_F(ScriptUpdaterTest, VersionsFollowRealChangesOnly) {
    const std::string base = site_.url("/site");
    bool changed = false;

    // First run: everything is new.
    RunOnce(base, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Cache().VersionNumbers(), std::vector<int>{0});
    const std::string v0 = Cache().VersionFolder(0);
    EXPECT_EQ(Cache().LatestScenePath(), v0 + "/promo.vdq");
    // The server's Last-Modified became the file time.
    struct stat st {};
    ASSERT_EQ(::stat((v0 + "/sky.bmp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, test::kSiteFileTime);
    // The compiled scene loads as the runtime loads it, with the fetched text.
    auto registry = LoadSceneFile(v0 + "/promo.vdq");
    ASSERT_TRUE(registry);
    CCommandList& list = registry->GetCommandList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(static_cast<CImageText*>(list[2])->text, "Hello from the web");
    EXPECT_EQ(profile_.Find(profile::kIntervalTime), 5);
    site_.TakeAccessLog("promo_text.html");

    // Same page, same files: the image is only asked with HEAD, nothing is published, nothing is left.
    RunOnce(base, &changed);
    EXPECT_FALSE(changed);
    const auto log = site_.TakeAccessLog("promo_text.html");
    const auto image_requests = Filter(log, "sky.bmp");
    ASSERT_FALSE(image_requests.empty());
    for (const auto& line : image_requests) EXPECT_EQ(line.rfind("HEAD ", 0), 0u) << line;
    EXPECT_EQ(Cache().VersionNumbers(), std::vector<int>{0});
    EXPECT_TRUE(Leftovers().empty());

    // A changed text item (same page) and then a changed page each give the next version.
    SiteScene scene;
    scene.text = "A new text";
    ASSERT_TRUE(site_.Publish("site", scene));
    RunOnce(base, &changed);
    EXPECT_TRUE(changed);
    scene.cls_colour = MakeRgb(200, 100, 50);
    ASSERT_TRUE(site_.Publish("site", scene));
    RunOnce(base, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Cache().VersionNumbers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Cache().ScanVersionFolders(), 2);
    EXPECT_TRUE(Leftovers().empty());
    // The published version is never written through: version 0 still holds its own text.
    registry = LoadSceneFile(v0 + "/promo.vdq");
    ASSERT_TRUE(registry);
    EXPECT_EQ(static_cast<CImageText*>(registry->GetCommandList()[2])->text, "Hello from the web");
}

TEST_F(ScriptUpdaterTest, PageWithoutObjectsIsNotNewEveryTime) {
    SiteScene scene;
    scene.with_image = false;
    scene.with_text = false;
    ASSERT_TRUE(site_.Publish("plain", scene));
    bool changed = false;
    RunOnce(site_.url("/plain"), &changed);
    EXPECT_TRUE(changed);
    RunOnce(site_.url("/plain"), &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(Cache().VersionNumbers(), std::vector<int>{0});
}

TEST_F(ScriptUpdaterTest, FailedRunsKeepTheLastGoodVersion) {
    RunOnce(site_.url("/site"));
    ASSERT_EQ(Cache().ScanVersionFolders(), 0);

    // A site whose image is gone while its page changed: the other files arrive, the run fails.
    SiteScene scene;
    scene.cls_colour = MakeRgb(1, 2, 3);
    ASSERT_TRUE(site_.Publish("broken", scene));
    fs::remove(site_.www("broken/sky.bmp"));
    CannedServer error_500(
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\nerror");
    CannedServer stalled("");

    ASSERT_TRUE(site_.Publish("capped", scene));
    struct Case {
        const char* what;
        std::string base;
        bool wrong_password;
        int code;
        int status;
        std::uint64_t max_object_bytes = 1 << 20;
    };
    const Case cases[] = {
        {"404", site_.url("/missing"), false, kRunNoPage, -1},
        {"401", site_.url("/private/site"), true, kRunNoPage, -1},
        {"500", error_500.url("/site"), false, kRunNoPage, -1},
        {"stall", stalled.url("/site"), false, kRunInternetError, 0},
        {"refused", "http://127.0.0.1:" + std::to_string(test::FreePort()) + "/site", false,
         kRunInternetError, 0},
        {"object 404", site_.url("/broken"), false, kRunObjectFailed, 404},
        {"object too large", site_.url("/capped"), false, kRunObjectFailed, 0, 10},
    };
    ASSERT_TRUE(site_.Publish("private/site", SiteScene{}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateSettings s = Settings();
        s.read_timeout = 500ms;
        s.max_object_bytes = c.max_object_bytes;
        progress_.SetStatus(0, {});
        s.use_auth = c.wrong_password;
        s.user = "alice";
        s.password = "wrong";
        std::string why;
        EXPECT_EQ(RunOnce(c.base, s, nullptr, &why), c.code) << why;
        EXPECT_EQ(progress_.status_code(), c.status);
        EXPECT_EQ(Cache().VersionNumbers(), std::vector<int>{0});
        EXPECT_EQ(Cache().ScanVersionFolders(), 0);
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(ScriptUpdaterTest, FileTimesCountAsEqualWithinTwoSeconds) {
    RunOnce(site_.url("/site"));
    site_.TakeAccessLog("promo_text.html");
    struct Case {
        int offset;  // seconds added to the server's file time
        bool fetched;
    };
    // The offsets are applied one after the other to the same file; each run compares with the copy of
    // the latest version, whose time is still the first one (same content: nothing is published).
    const Case cases[] = {{1, false}, {-2, false}, {3, true}, {59, true}, {-3600, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const timespec times[2] = {{test::kSiteFileTime + c.offset, 0}, {test::kSiteFileTime + c.offset, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, site_.www("site/sky.bmp").c_str(), times, 0), 0);
        bool changed = true;
        RunOnce(site_.url("/site"), &changed);
        EXPECT_FALSE(changed);
        const auto gets = Filter(site_.TakeAccessLog("promo_text.html"), "GET /site/sky.bmp");
        EXPECT_EQ(!gets.empty(), c.fetched);
    }
    EXPECT_EQ(Cache().VersionNumbers(), std::vector<int>{0});
}

// An HTTP date, as a server sends it in Last-Modified.
std::string HttpDate(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

TEST_F(ScriptUpdaterTest, ServerTimesFarAheadCountAsUnknown) {
    // A second server whose objects carry a fixed Last-Modified (lighttpd itself sends none for a file
    // time in the future); each object then changes on disk to new bytes of the same size.
    const std::time_t now = std::time(nullptr);
    const struct {
        const char* name;  // also the object's file name
        std::time_t server_time;
        bool trusted;  // a time up to a day ahead of this clock is taken as the file's time
    } cases[] = {
        {"year-2100", 4102444800, false},
        {"two-days-ahead", now + 2 * 86400, false},
        {"an-hour-ahead", now + 3600, true},
        {"in-the-past", test::kSiteFileTime, true},
    };
    std::string config;
    for (const auto& c : cases) {
        config += std::string("$HTTP[\"url\"] == \"/") + c.name + ".bmp\" { setenv.set-response-header = ( " +
                  "\"Last-Modified\" => \"" + HttpDate(c.server_time) + "\" ) }\n";
    }
    SiteServer objects(false, config);
    ASSERT_TRUE(objects.skip_reason().empty()) << objects.skip_reason();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string object = objects.www(std::string(c.name) + ".bmp");
        test::WriteFile(object, "BM first");
        SiteScene scene;
        scene.image_url = objects.url(std::string("/") + c.name + ".bmp");
        ASSERT_TRUE(site_.Publish("dated", scene));
        fs::remove_all(site_.dir() / "cache");
        bool changed = false;
        RunOnce(site_.url("/dated"), &changed);
        ASSERT_EQ(Cache().VersionNumbers(), std::vector<int>{0});
        // An unknown time is not put on the cached file.
        const std::string copy = Cache().VersionFolder(0) + "/sky.bmp";
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        if (c.trusted)
            EXPECT_EQ(st.st_mtime, c.server_time);
        else
            EXPECT_LE(st.st_mtime, std::time(nullptr));
        const std::string request = std::string(" /") + c.name + ".bmp";
        objects.TakeAccessLog("GET" + request);

        // Same size, new bytes, and a cached copy with the server's time, as earlier builds stamped it:
        // only the content can tell, and an unknown time makes the run look at it. A trusted time keeps
        // the HEAD answer as before.
        const timespec times[2] = {{c.server_time, 0}, {c.server_time, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
        test::WriteFile(object, "BM other");
        RunOnce(site_.url("/dated"), &changed);
        EXPECT_EQ(changed, !c.trusted);
        // The log is written through a pipe: wait for the run's last request to this server.
        const auto gets = Filter(objects.TakeAccessLog((c.trusted ? "HEAD" : "GET") + request), "GET ");
        EXPECT_EQ(gets.empty(), c.trusted);
        if (!c.trusted) {
            EXPECT_EQ(test::ReadFile(Cache().VersionFolder(1) + "/sky.bmp"), "BM other");
            // Unchanged from then on: fetched and compared, and no new version.
            RunOnce(site_.url("/dated"), &changed);
            EXPECT_FALSE(changed);
            EXPECT_EQ(Cache().VersionNumbers(), (std::vector<int>{0, 1}));
        }
    }
}

TEST_F(ScriptUpdaterTest, ServerChosenNamesStayInTheCache) {
    const std::string page = test::ReadFile(site_.www("site/promo.html"));
    ASSERT_NE(page.find(", sky.bmp,"), std::string::npos) << page;
    for (const char* name : {"../sky.bmp", "a\\b.bmp", "promo.vdq", ".download-1.part", "promo.qel"}) {
        SCOPED_TRACE(name);
        std::string bad = page;
        bad.replace(bad.find(", sky.bmp,"), 10, std::string(", ") + name + ",");
        test::WriteFile(site_.www("site/promo.html"), bad);
        std::string why;
        EXPECT_EQ(RunOnce(site_.url("/site"), Settings(), nullptr, &why), kRunBadObjects) << why;
        EXPECT_EQ(progress_.status_code(), -4);
    }
    EXPECT_FALSE(fs::exists(site_.dir() / "cache/sky.bmp"));
    EXPECT_FALSE(fs::exists(site_.dir() / "cache/promo/sky.bmp"));
    EXPECT_TRUE(Cache().VersionNumbers().empty());
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ScriptUpdaterTest, CredentialsGoOnlyToTheConfiguredOrigin) {
    // On the configured origin: one Authorization line with the credentials.
    {
        CannedServer origin("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        UpdateSettings s = Settings();
        s.use_auth = true;
        s.user = "alice";
        s.password = "s3cret";
        EXPECT_EQ(RunOnce(origin.url("/site"), s), kRunNoPage);
        const auto seen = origin.requests();
        ASSERT_EQ(seen.size(), 3u);  // configuration, page, default document
        for (const auto& head : seen) {
            size_t count = 0;
            for (size_t at = head.find("Authorization:"); at != std::string::npos;
                 at = head.find("Authorization:", at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << head;
            EXPECT_NE(head.find("Authorization: Basic YWxpY2U6czNjcmV0\r\n"), std::string::npos) << head;
        }
    }
    // The image of this scene lives on another port; the page and the text behind the password.
    CannedServer other(
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nLast-Modified: Thu, 04 Mar 2021 05:06:07 GMT\r\n"
        "Connection: close\r\n\r\nBMxx");
    SiteScene scene;
    scene.image_url = other.url("/pictures/sky.bmp");
    ASSERT_TRUE(site_.Publish("private/site", scene));
    UpdateSettings s = Settings();
    s.use_auth = true;
    s.user = "alice";
    s.password = "s3cret";
    bool changed = false;
    std::string why;
    ASSERT_EQ(RunOnce(site_.url("/private/site"), s, &changed, &why), -1) << why;
    EXPECT_TRUE(changed);
    const auto log = site_.TakeAccessLog("promo_text.html");
    EXPECT_FALSE(Filter(log, "GET /private/site/promo.html 200").empty());
    const auto seen = other.requests();
    ASSERT_FALSE(seen.empty());
    for (const auto& head : seen) {
        EXPECT_EQ(head.find("Authorization"), std::string::npos) << head;
        EXPECT_EQ(head.find("authorization"), std::string::npos) << head;
    }
}

TEST_F(ScriptUpdaterTest, ManualProxyCarriesTheRequests) {
    const std::string tinyproxy = test::FindProgram("tinyproxy");
    if (tinyproxy.empty()) GTEST_SKIP() << "tinyproxy is not installed";
    const int port = test::FreePort();
    test::WriteFile(site_.dir() / "tinyproxy.conf", "Port " + std::to_string(port) +
                                                        "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogLevel Info\n"
                                                        "LogFile \"" +
                                                        (site_.dir() / "tinyproxy.log") + "\"\n");
    test::ChildProcess proxy({tinyproxy, "-d", "-c", site_.dir() / "tinyproxy.conf"},
                             site_.dir() / "tinyproxy.out");
    std::string why;
    ASSERT_TRUE(proxy.WaitForPort(port, &why)) << why;
    UpdateSettings s = Settings();
    s.proxy_mode = 2;
    s.proxy = "127.0.0.1:" + std::to_string(port);
    ASSERT_EQ(RunOnce(site_.url("/site"), s, nullptr, &why), -1) << why;
    const std::string log = test::ReadFile(site_.dir() / "tinyproxy.log");
    EXPECT_NE(log.find("/site/promo.html"), std::string::npos) << log;
    EXPECT_NE(log.find("/site/sky.bmp"), std::string::npos) << log;
}

TEST_F(ScriptUpdaterTest, ConfigurationRedirectsStayInTheirOrigin) {
    ASSERT_TRUE(site_.Publish("moved", SiteScene{}));
    auto write_redirect = [&](const std::string& target) {
        test::WriteFile(site_.www("site/promo_config.html"),
                        "<ZORVConfig><!--\r\n<UpdateData Version=500>\r\n<Update TimeType=0>5</Update>\r\n"
                        "<Redirect>" +
                            target + "</Redirect>\r\n</UpdateData>\r\n--></ZORVConfig>\r\n");
    };
    struct Case {
        const char* what;
        std::string target;
        int redirects_left;
        int code;
    };
    const Case cases[] = {
        {"same folder", site_.url("/site/promo.html"), 3, -1},
        {"same origin", site_.url("/moved/promo.html"), 3, kRunRedirect},
        {"no redirects left", site_.url("/moved/promo.html"), 0, -1},
        {"another port", "http://127.0.0.1:1/moved/promo.html", 3, -1},
        {"another host", "http://localhost:" + site_.url("").substr(17) + "/moved/promo.html", 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_redirect(c.target);
        UpdateSettings s = Settings();
        s.redirects_left = c.redirects_left;
        CScriptUpdater updater(s, profile_, &progress_);
        updater.Init(site_.url("/site"));
        DownloadStop stop;
        int code = -1;
        std::string why;
        try {
            updater.Run(stop);
        } catch (const CZorvException& e) {
            code = e.code();
            why = e.message();
        }
        EXPECT_EQ(code, c.code) << why;
        if (code == kRunRedirect) {
            EXPECT_EQ(updater.redirect_base(), site_.url("/moved"));
            EXPECT_EQ(updater.redirect_script(), "promo.html");
            EXPECT_EQ(progress_.status_code(), -6);
        }
    }
}

TEST_F(ScriptUpdaterTest, NewerPageFormatIsReported) {
    test::WriteFile(site_.www("site/promo.html"), "<ZORV><!--VERSION 600;--></ZORV>");
    CScriptUpdater updater(Settings(), profile_, &progress_);
    updater.Init(site_.url("/site"));
    DownloadStop stop;
    int code = -1;
    try {
        updater.Run(stop);
    } catch (const CZorvException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, kRunBadObjects);
    EXPECT_EQ(updater.script_version(), 600);
}

TEST(ScriptUpdaterTlsTest, SelfSignedServerIsRefused) {
    SiteServer site(true);
    if (!site.skip_reason().empty()) GTEST_SKIP() << site.skip_reason();
    test::ScopedEnvironment env;
    ASSERT_TRUE(site.Publish("site", SiteScene{}));
    UpdateSettings s;
    s.script_name = "promo.html";
    s.module_title = "promo";
    s.cache_root = site.dir() / "cache";
    s.proxy_mode = 0;
    MemoryProfileStore profile;
    CScriptUpdater updater(s, profile);
    updater.Init(site.url("/site"));
    DownloadStop stop;
    int code = -1;
    try {
        updater.Run(stop);
    } catch (const CZorvException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, kRunInternetError);
    // No request got past the handshake (lighttpd may log the aborted connection as an empty request).
    for (const auto& line : site.TakeAccessLog()) EXPECT_EQ(line.find("promo"), std::string::npos) << line;
    EXPECT_EQ(VersionCache(s.cache_root, "promo").ScanVersionFolders(), -1);
}

}  // namespace
}  // namespace skenvara
