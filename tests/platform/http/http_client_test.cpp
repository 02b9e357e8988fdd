// The HTTP client against real servers on 127.0.0.1: lighttpd for files, authorisation and redirects,
// tinyproxy as the proxy, openssl s_server with a self-signed certificate, and small scripted listeners
// for answers lighttpd does not give simply (a stall, a 500, recording what arrives on another port).
#include "platform/http/http_client.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/canned_server.h"
#include "tests/support/local_server.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::CannedServer;
using test::ChildProcess;
using test::FindProgram;
using test::FreePort;
using test::LighttpdConfig;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

const char kOkAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

// 2021-03-04 05:06:07 UTC.
constexpr std::time_t kFileTime = 1614834367;

// A lighttpd serving a folder with a public file, a password-protected folder and a redirect to
// `redirect_port`.
class LighttpdTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string lighttpd = FindProgram("lighttpd");
        if (lighttpd.empty()) GTEST_SKIP() << "lighttpd is not installed (scripts/install-deps installs it)";
        std::string htpasswd = FindProgram("htpasswd");
        if (htpasswd.empty()) GTEST_SKIP() << "htpasswd is not installed (package apache2-utils)";

        fs::create_directories(dir_ / "www/private");
        body_.clear();
        for (int i = 0; i < 100000; ++i) body_ += static_cast<char>((i * 7 + i / 256) & 0xFF);
        WriteFile(dir_ / "www/data.bin", body_);
        const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "www/data.bin").c_str(), times, 0), 0);
        WriteFile(dir_ / "www/private/secret.txt", "secret");
        std::string make_passwords =
            htpasswd + " -cbB " + (dir_ / "htpasswd") + " alice 's3cret pw' 2>/dev/null";
        ASSERT_EQ(std::system(make_passwords.c_str()), 0);

        port_ = FreePort();
        auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
        std::string extra;
        extra += "server.modules = (\"mod_redirect\", \"mod_auth\", \"mod_authn_file\", \"mod_accesslog\")\n";
        extra += "accesslog.filename = " + quoted(dir_ / "access.log") + "\n";
        extra += "url.redirect = ( \"^/elsewhere$\" => " + quoted(other_.url("/landing")) + " )\n";
        extra +=
            "mimetype.assign = ( \".bin\" => \"application/octet-stream\", \".txt\" => \"text/plain\" )\n";
        const std::string conf = LighttpdConfig(dir_ / "www", port_, dir_.path(), dir_ / "htpasswd", extra);
        WriteFile(dir_ / "lighttpd.conf", conf);
        server_.emplace(std::vector<std::string>{lighttpd, "-D", "-f", dir_ / "lighttpd.conf"},
                        dir_ / "lighttpd.out");
        std::string why;
        ASSERT_TRUE(server_->WaitForPort(port_, &why)) << why;
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    HttpRequest Request(const std::string& path) const {
        HttpRequest request;
        request.url = Url(path);
        request.user_agent = "SkenvaraTest/1.0";
        request.connect_timeout = 5s;
        request.read_timeout = 10s;
        return request;
    }
    // The access log once lighttpd has written the line of the last request (it flushes the log from
    // its periodic timer, so a line can take a few seconds).
    std::string AccessLog(const std::string& expected) {
        std::string log;
        test::WaitUntil(
            [&] {
                log = ReadFile(dir_ / "access.log");
                return log.find(expected) != std::string::npos;
            },
            10s, 20ms);
        return log;
    }

    ScratchDir dir_{"skenvara-http-test"};
    CannedServer other_{kOkAnswer};
    std::string body_;
    int port_ = 0;
    std::optional<ChildProcess> server_;
    HttpClient client_;
};

TEST_F(LighttpdTest, GetDeliversBytesSizeAndTimeInBlocksWithProgress) {
    std::string received;
    int blocks = 0;
    std::uint64_t last_received = 0;
    std::optional<std::uint64_t> last_total;
    HttpResult result = client_.Perform(
        Request("/data.bin"),
        [&](std::string_view block) {
            received.append(block);
            ++blocks;
            return true;
        },
        [&](std::uint64_t done, std::optional<std::uint64_t> total) {
            EXPECT_GE(done, last_received);
            last_received = done;
            last_total = total;
        });
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(received, body_);
    EXPECT_TRUE(result.response.body.empty());
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(last_received, body_.size());
    EXPECT_EQ(last_total, body_.size());
    EXPECT_EQ(result.response.content_length, body_.size());
    EXPECT_EQ(result.response.last_modified, kFileTime);
    EXPECT_NE(AccessLog("SkenvaraTest/1.0").find("\"GET /data.bin HTTP/1.1\" 200"), std::string::npos);

    // Without a sink the body is collected.
    result = client_.Perform(Request("/data.bin"));
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.body, body_);
}

TEST_F(LighttpdTest, HeadGivesSizeAndTimeWithoutBody) {
    HttpRequest request = Request("/data.bin");
    request.method = HttpMethod::kHead;
    bool body_seen = false;
    HttpResult result = client_.Perform(request, [&](std::string_view) { return body_seen = true; });
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.content_length, body_.size());
    EXPECT_EQ(result.response.last_modified, kFileTime);
    EXPECT_FALSE(body_seen);
    EXPECT_NE(AccessLog("HEAD /data.bin").find("\"HEAD /data.bin HTTP/1.1\" 200"), std::string::npos);
}

TEST_F(LighttpdTest, MissingFileIsAnAnsweredStatus) {
    HttpResult result = client_.Perform(Request("/missing.txt"));
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 404);
    EXPECT_FALSE(result.response.last_modified);
}

TEST_F(LighttpdTest, SizeCapEndsTheTransfer) {
    HttpRequest request = Request("/data.bin");
    request.max_body_bytes = body_.size() - 1;
    EXPECT_EQ(client_.Perform(request).error, HttpError::kTooLarge);
    request.max_body_bytes = body_.size();
    EXPECT_TRUE(client_.Perform(request).ok());
}

TEST_F(LighttpdTest, BasicAuthorisationReachesTheServer) {
    HttpRequest request = Request("/private/secret.txt");
    EXPECT_EQ(client_.Perform(request).response.status, 401);

    request.auth = HttpBasicAuth{"alice", "wrong", Url("/")};
    EXPECT_EQ(client_.Perform(request).response.status, 401);

    // The origin is compared after parsing: upper-case scheme and host, an explicit path, all the same.
    request.auth = HttpBasicAuth{"alice", "s3cret pw", "HTTP://127.0.0.1:" + std::to_string(port_) + "/x/y"};
    HttpResult result = client_.Perform(request);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.body, "secret");
    std::string log = AccessLog(" alice ");
    EXPECT_NE(log.find(" alice "), std::string::npos) << log;
}

TEST_F(LighttpdTest, CredentialsNeverLeaveTheirOrigin) {
    const HttpBasicAuth auth{"alice", "s3cret pw", Url("/")};

    // Straight to another port of the same host.
    HttpRequest direct;
    direct.url = other_.url("/direct");
    direct.user_agent = "SkenvaraTest/1.0";
    direct.headers = {"X-Test: one"};
    direct.auth = auth;
    ASSERT_TRUE(client_.Perform(direct).ok());

    // Through a redirect from the origin to another port.
    HttpRequest redirected = Request("/elsewhere");
    redirected.auth = auth;
    redirected.max_redirects = 3;
    HttpResult result = client_.Perform(redirected);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.body, "ok");
    EXPECT_EQ(result.response.final_url, other_.url("/landing"));

    // A positive control: the same listener named as the origin does get them.
    HttpRequest own = direct;
    own.url = other_.url("/own");
    own.auth = HttpBasicAuth{"alice", "s3cret pw", other_.url("/")};
    ASSERT_TRUE(client_.Perform(own).ok());

    std::vector<std::string> seen = other_.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].find("GET /direct "), std::string::npos);
    EXPECT_NE(seen[0].find("User-Agent: SkenvaraTest/1.0\r\n"), std::string::npos);
    EXPECT_NE(seen[0].find("X-Test: one\r\n"), std::string::npos);
    EXPECT_EQ(seen[0].find("Authorization"), std::string::npos);
    EXPECT_NE(seen[1].find("GET /landing "), std::string::npos);
    EXPECT_EQ(seen[1].find("Authorization"), std::string::npos);
    EXPECT_NE(seen[2].find("Authorization: Basic YWxpY2U6czNjcmV0IHB3\r\n"), std::string::npos);
}

TEST_F(LighttpdTest, RedirectsAreNotFollowedUnlessAsked) {
    HttpResult result = client_.Perform(Request("/elsewhere"));
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 301);
    EXPECT_TRUE(other_.requests().empty());
}

TEST_F(LighttpdTest, ProxyModesRouteThroughTinyproxy) {
    std::string tinyproxy = FindProgram("tinyproxy");
    if (tinyproxy.empty()) GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps installs it)";
    int proxy_port = FreePort();
    std::string conf = "Port " + std::to_string(proxy_port) + "\n";
    conf += "Listen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nLogLevel Info\n";
    conf += "LogFile \"" + (dir_ / "tinyproxy.log") + "\"\n";
    conf += "BasicAuth proxyuser proxypw\n";
    WriteFile(dir_ / "tinyproxy.conf", conf);
    ChildProcess proxy({tinyproxy, "-d", "-c", dir_ / "tinyproxy.conf"}, dir_ / "tinyproxy.out");
    std::string why;
    ASSERT_TRUE(proxy.WaitForPort(proxy_port, &why)) << why;
    const std::string proxy_address = "127.0.0.1:" + std::to_string(proxy_port);

    HttpRequest request = Request("/data.bin?manual");
    request.proxy = {HttpProxyMode::kManual, proxy_address, "proxyuser", "proxypw"};
    HttpResult result = client_.Perform(request);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 200);
    EXPECT_EQ(result.response.body, body_);
    EXPECT_NE(ReadFile(dir_ / "tinyproxy.log").find("/data.bin?manual"), std::string::npos);

    // tinyproxy 1.11 answers wrong proxy credentials with 401 and missing ones with 407.
    request.proxy.password = "wrong";
    result = client_.Perform(request);
    EXPECT_TRUE(result.response.status == 401 || result.response.status == 407) << result.response.status;
    EXPECT_NE(result.response.body, body_);

    request.proxy = {HttpProxyMode::kManual, "no port here:x", "", ""};
    EXPECT_EQ(client_.Perform(request).error, HttpError::kBadRequest);

    // The system mode reads the environment; no_proxy sends the same request past the proxy, and the
    // direct mode ignores the environment altogether.
    ::setenv("http_proxy", ("http://" + proxy_address).c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    request.url = Url("/data.bin?system");
    request.proxy = {HttpProxyMode::kSystem, "", "", ""};
    EXPECT_EQ(client_.Perform(request).response.status, 407);  // the proxy answered: no credentials
    ::setenv("no_proxy", "127.0.0.1", 1);
    EXPECT_EQ(client_.Perform(request).response.status, 200);
    ::unsetenv("no_proxy");
    request.proxy = {HttpProxyMode::kNone, "", "", ""};
    EXPECT_EQ(client_.Perform(request).response.status, 200);
    ::unsetenv("http_proxy");
}

HttpRequest CannedRequest(const CannedServer& server) {
    HttpRequest request;
    request.url = server.url("/file");
    request.user_agent = "SkenvaraTest/1.0";
    request.connect_timeout = 5s;
    return request;
}

TEST(HttpClientTest, ServerErrorStatusAndBodyArrive) {
    // lighttpd gives a 500 only through a CGI or a scripting module; a listener answers it here.
    CannedServer server(
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close\r\n\r\noops");
    HttpClient client;
    HttpResult result = client.Perform(CannedRequest(server));
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 500);
    EXPECT_EQ(result.response.body, "oops");
    EXPECT_EQ(result.response.content_length, 4u);
}

TEST(HttpClientTest, StalledServerEndsWithTheReadTimeout) {
    CannedServer stalled;
    HttpClient client;
    HttpRequest request = CannedRequest(stalled);
    request.read_timeout = 300ms;
    HttpResult result = client.Perform(request);
    EXPECT_EQ(result.error, HttpError::kTimeout) << result.message;
    EXPECT_EQ(result.response.status, 0);
}

TEST(HttpClientTest, StopFromAnotherThreadEndsAStalledTransfer) {
    CannedServer stalled;
    HttpClient client;
    HttpRequest request = CannedRequest(stalled);
    request.read_timeout = 60s;  // far longer than the test: only the stop can end it
    // Stopped once the request has reached the server, which then never answers.
    std::thread stopper([&] {
        test::WaitUntil([&] { return !stalled.requests().empty(); }, 10s);
        client.Stop();
    });
    auto start = std::chrono::steady_clock::now();
    HttpResult result = client.Perform(request);
    auto taken = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(result.error, HttpError::kStopped) << result.message;
    EXPECT_LT(taken, 30s);
    std::printf("stop ended the transfer %lld ms after it began (stop sent once the request arrived)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count()));

    // The stop holds until it is reset.
    EXPECT_EQ(client.Perform(request).error, HttpError::kStopped);
    client.ResetStop();
    CannedServer answering(kOkAnswer);
    EXPECT_EQ(client.Perform(CannedRequest(answering)).response.body, "ok");
}

TEST(HttpClientTest, RefusedConnectionIsANetworkError) {
    HttpClient client;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    EXPECT_EQ(client.Perform(request).error, HttpError::kNetwork);
}

TEST(HttpClientTest, UnusableRequestsAreRefusedBeforeSending) {
    CannedServer server(kOkAnswer);
    HttpClient client;
    struct Case {
        const char* what;
        HttpRequest request;
    };
    HttpRequest base = CannedRequest(server);
    std::vector<Case> cases;
    cases.push_back({"ftp URL", base});
    cases.back().request.url = "ftp://127.0.0.1/file";
    cases.push_back({"no scheme", base});
    cases.back().request.url = "127.0.0.1/file";
    cases.push_back({"header with a line break", base});
    cases.back().request.headers = {"X-A: 1\r\nX-Injected: 2"};
    cases.push_back({"header without a name", base});
    cases.back().request.headers = {": value"};
    cases.push_back({"user agent with a line break", base});
    cases.back().request.user_agent = "a\nX-Injected: 2";
    for (const Case& c : cases) {
        EXPECT_EQ(client.Perform(c.request).error, HttpError::kBadRequest) << c.what;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClientTest, SelfSignedHttpsServerIsRefused) {
    std::string openssl = FindProgram("openssl");
    if (openssl.empty()) GTEST_SKIP() << "openssl is not installed";
    ScratchDir dir;
    std::string make_cert = openssl +
                            " req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
                            (dir / "key.pem") + " -out " + (dir / "cert.pem") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make_cert.c_str()), 0);
    int port = FreePort();
    ChildProcess server({openssl, "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                         dir / "cert.pem", "-key", dir / "key.pem", "-www", "-quiet"},
                        dir / "s_server.out");
    std::string why;
    ASSERT_TRUE(server.WaitForPort(port, &why)) << why;

    HttpClient client;
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/";
    request.connect_timeout = 5s;
    request.read_timeout = 10s;
    HttpResult result = client.Perform(request);
    EXPECT_EQ(result.error, HttpError::kCertificate) << result.message;

    // The same server is accepted once its certificate is trusted: the refusal came from verification.
    request.ca_file = dir / "cert.pem";
    result = client.Perform(request);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(result.response.status, 200);
}

TEST(HttpClientTest, AuthorizationHeaderIsOneLine) {
    EXPECT_EQ(BasicAuthorizationHeader("user", "pass"), "Authorization: Basic dXNlcjpwYXNz");
    EXPECT_EQ(BasicAuthorizationHeader("", ""), "Authorization: Basic Og==");
    EXPECT_EQ(BasicAuthorizationHeader("ab", ""), "Authorization: Basic YWI6");
    EXPECT_EQ(BasicAuthorizationHeader("\xff", ""), "Authorization: Basic /zo=");
    std::string long_header = BasicAuthorizationHeader(std::string(60, 'u'), std::string(60, 'p'));
    EXPECT_EQ(long_header.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(long_header.size(), std::string("Authorization: Basic ").size() + 164);  // 121 bytes
}

TEST(HttpClientTest, OriginsAreComparedAfterParsing) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"http://Example.COM/a", "HTTP://example.com:80/b?c", true},
        {"https://example.com/", "https://example.com:443", true},
        {"http://example.com/", "https://example.com/", false},
        {"http://example.com:8080/", "http://example.com:80801/", false},
        {"http://example.com/", "http://example.com.evil.test/", false},
        {"http://example.com/", "http://example.com@evil.test/", false},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
    };
    for (const Case& c : cases) {
        std::optional<UrlOrigin> a = ParseUrlOrigin(c.a);
        std::optional<UrlOrigin> b = ParseUrlOrigin(c.b);
        if (!a || !b) {
            EXPECT_FALSE(c.same) << c.a << " " << c.b;
            continue;
        }
        EXPECT_EQ(*a == *b, c.same) << c.a << " " << c.b;
    }
    EXPECT_FALSE(ParseUrlOrigin("ftp://example.com/"));
    EXPECT_FALSE(ParseUrlOrigin("example.com/page"));
    EXPECT_EQ(ParseUrlOrigin("https://Host.Example"), (UrlOrigin{"https", "host.example", 443}));
}

}  // namespace
}  // namespace skenvara
