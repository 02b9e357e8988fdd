/*
 * Checks the URL and proxy helpers. IsBrowsableUrl admits only http and https addresses with a
 * host, and OpenUrlInBrowser passes such an address to the xdg-open found on PATH.
 * ParseProxyServer, ReadInternetProxySettings and IsProxyBypassed take host and port from a proxy
 * string, the environment or a no-proxy list. The FakeBrowser fixture points PATH at a scratch
 * folder that holds a script logging its argument count and first argument, so the tests see
 * exactly what the browser received.
 */
#include "platform/util/browser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/util/proxy_settings.h"
#include "scratch.h"
#include "tests/support/read_file.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using testing::EnvGuard;
using testing::ScratchDir;
using testing::WriteText;

TEST(IsBrowsableUrl, OnlyWebAddressesWithAHost) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/page?a=1&b=2#top", true},
        {"https://user@example.com:8443/x y", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"mailto:a@example.com", false},
        {"http:example.com", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"-http://example.com", false},
        {" http://example.com", false},
        {"http://example.com/\nsecond", false},
        {"", false},
    };
    // The scheme match ignores case, but a scheme needs "//" and a non-empty host. Leading
    // characters, embedded line breaks and other schemes are refused.
    for (const Case& c : cases) EXPECT_EQ(IsBrowsableUrl(c.url), c.ok) << c.url;
}

// A stand-in xdg-open on PATH that records how it was called.
class FakeBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // The script appends "$#|$1" on each call, so the log shows how many arguments arrived and
        // the exact first one.
        WriteText(dir / "xdg-open", "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
        ASSERT_EQ(::chmod((dir / "xdg-open").c_str(), 0755), 0);
    }

    // The log once it has `lines` lines, waiting a bounded time for the launched process.
    std::string WaitForLog(size_t lines) {
        // It makes up to 1000 reads 10 ms apart, about 10 s, because the browser is launched
        // without waiting for it. On timeout the short log is returned, so the comparison fails
        // instead of hanging.
        for (int i = 0; i < 1000; ++i) {
            std::string text = ReadFile(log);
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(log);
    }

    // dir is declared first because log and path are initialised from it, and members initialise
    // in declaration order.
    ScratchDir dir;
    std::string log = dir / "calls.log";
    // PATH holds only the scratch folder, so the script is the only xdg-open that can be found.
    EnvGuard path{"PATH", dir.path()};
};

TEST_F(FakeBrowser, UrlReachesTheBrowserAsOneArgumentWithoutAShell) {
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrlInBrowser("javascript:alert(1)"));

    // The URL holds a space, quotes and a $( ) substitution. Through a shell the touch would run,
    // so the single logged argument and the absent file together show that the URL went straight
    // to the program.
    const std::string url = "https://example.com/a b?x=$(touch " + dir / "pwned" + ");y='z'";
    ASSERT_TRUE(OpenUrlInBrowser(url));
    EXPECT_EQ(WaitForLog(1), "1|" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(FakeBrowser, BrowserProgramIsXdgOpenOnPath) {
    EXPECT_EQ(GetDefaultVerbBrowserPath(), dir / "xdg-open");
    EXPECT_EQ(GetOpenVerbBrowserPath(), dir / "xdg-open");
    CBrowserProxyInfo info;
    std::string folder;
    // 0 means found, and the out-parameter receives the directory that holds xdg-open.
    EXPECT_EQ(info.FindBrowserExecutable(&folder), 0);
    EXPECT_EQ(folder, dir.path());
}

TEST(Browser, MissingXdgOpenIsReportedNotRun) {
    ScratchDir empty;
    // The entries are an empty folder, an empty entry and a relative entry, and none of them
    // yields xdg-open.
    EnvGuard path("PATH", empty.path() + "::relative");
    EXPECT_EQ(GetDefaultVerbBrowserPath(), "");
    EXPECT_FALSE(OpenUrlInBrowser("http://example.com/"));
    CBrowserProxyInfo info;
    std::string folder = "unchanged";
    EXPECT_EQ(info.FindBrowserExecutable(&folder), -1);
    // On failure the call returns -1 and leaves the out-parameter as it was.
    EXPECT_EQ(folder, "unchanged");
}

TEST(ParseProxyServer, OneServerOrOnePerProtocol) {
    using P = std::optional<ProxyServer>;
    struct Case {
        const char* text;
        P http;
        P ftp;
    } cases[] = {
        {"http=a:8080;ftp=b:21", ProxyServer{"a", 8080}, ProxyServer{"b", 21}},
        {"ftp=b:21;http=a:8080", ProxyServer{"a", 8080}, ProxyServer{"b", 21}},
        {"proxy", ProxyServer{"proxy", 80}, ProxyServer{"proxy", 80}},
        {"proxy:3128", ProxyServer{"proxy", 3128}, ProxyServer{"proxy", 3128}},
        {"proxy:3128;other:1", ProxyServer{"proxy", 3128}, ProxyServer{"proxy", 3128}},
        {"http://user:pw@proxy.lan:3128/", ProxyServer{"proxy.lan", 3128}, ProxyServer{"proxy.lan", 3128}},
        {"http://proxy.lan:3128/?a=b", ProxyServer{"proxy.lan", 3128}, ProxyServer{"proxy.lan", 3128}},
        {"[::1]:3128", ProxyServer{"::1", 3128}, ProxyServer{"::1", 3128}},
        {"[::1]", ProxyServer{"::1", 80}, ProxyServer{"::1", 80}},
        {"https=s:443;http=a:8080", ProxyServer{"a", 8080}, std::nullopt},  // "https=" is not "http="
        {"http=a:8080", ProxyServer{"a", 8080}, std::nullopt},              // no FTP entry: no FTP proxy
        {"proxy:http", std::nullopt, std::nullopt},
        {"proxy:0", std::nullopt, std::nullopt},
        {"proxy:70000", std::nullopt, std::nullopt},
        {"proxy:", std::nullopt, std::nullopt},
        {":8080", std::nullopt, std::nullopt},
        {"[::1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // The second argument picks the HTTP (true) or FTP (false) entry. A plain server applies to
    // both, the port defaults to 80, brackets are stripped from an IPv6 host, and a scheme,
    // credentials and path are dropped. A non-numeric port, port 0 or 70000, an empty host or
    // port, and an unclosed bracket all give no proxy.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseProxyServer(c.text, true), c.http) << c.text;
        EXPECT_EQ(ParseProxyServer(c.text, false), c.ftp) << c.text;
    }
}

TEST(ReadInternetProxySettings, ComesFromTheEnvironment) {
    // http_proxy is unset and HTTP_PROXY is set, which exercises the upper-case fallback. For FTP
    // only the lower-case name is set.
    EnvGuard http("http_proxy", std::nullopt);
    EnvGuard http_upper("HTTP_PROXY", "http://upper:3128");
    EnvGuard ftp("ftp_proxy", "ftpproxy");
    EnvGuard ftp_upper("FTP_PROXY", std::nullopt);

    std::string host;
    int port = 0;
    ASSERT_TRUE(ReadInternetProxySettings(&host, &port, true));
    EXPECT_EQ(host, "upper");
    EXPECT_EQ(port, 3128);
    CBrowserProxyInfo info;
    // false asks for the FTP setting, and "ftpproxy" with no port gets 80.
    ASSERT_TRUE(info.ReadBrowserProxy(&host, &port, false));
    EXPECT_EQ(host, "ftpproxy");
    EXPECT_EQ(port, 80);

    {
        EnvGuard lower("http_proxy", "lower:8080");  // the lower-case variable wins
        ASSERT_TRUE(ReadInternetProxySettings(&host, &port, true));
        EXPECT_EQ(host, "lower");
        EXPECT_EQ(port, 8080);
    }
    {
        // With both HTTP names unset the call fails and leaves host and port untouched.
        EnvGuard none("HTTP_PROXY", std::nullopt);
        host = "kept";
        port = 1;
        EXPECT_FALSE(ReadInternetProxySettings(&host, &port, true));
        EXPECT_EQ(host, "kept");
        EXPECT_EQ(port, 1);
    }
}

TEST(IsProxyBypassed, MatchesHostsAndSubdomainsOfTheList) {
    // Entries are separated by commas, spaces or both. A leading dot is ignored, so
    // ".internal.lan" matches the domain itself and any subdomain of it.
    const char* list = "localhost, .internal.lan,127.0.0.1 example.org";
    EXPECT_TRUE(IsProxyBypassed("localhost", list));
    EXPECT_TRUE(IsProxyBypassed("LOCALHOST", list));
    EXPECT_TRUE(IsProxyBypassed("internal.lan", list));
    EXPECT_TRUE(IsProxyBypassed("www.internal.lan", list));
    EXPECT_TRUE(IsProxyBypassed("127.0.0.1", list));
    // A trailing dot on the host is ignored when matching.
    EXPECT_TRUE(IsProxyBypassed("cdn.example.org.", list));
    // Matching is on whole labels, so notexample.org is not taken as a subdomain of example.org.
    EXPECT_FALSE(IsProxyBypassed("notexample.org", list));
    EXPECT_FALSE(IsProxyBypassed("example.com", list));
    EXPECT_FALSE(IsProxyBypassed("", list));
    EXPECT_TRUE(IsProxyBypassed("anything", "*"));
    EXPECT_FALSE(IsProxyBypassed("anything", ""));

    EnvGuard lower("no_proxy", std::nullopt);
    EnvGuard upper("NO_PROXY", ".lan");
    // Without a list, the one-argument form reads the environment: here NO_PROXY, because no_proxy
    // is unset.
    EXPECT_TRUE(IsProxyBypassed("printer.lan"));
    EXPECT_FALSE(IsProxyBypassed("example.com"));
}

}  // namespace
}  // namespace skenvara
