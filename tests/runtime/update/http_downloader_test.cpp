// The downloader against a lighttpd started by the test on 127.0.0.1 (files, a password-protected folder)
// and a listener that accepts connections and never answers (a stalled server).
#include "runtime/update/http_downloader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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

// Sorted file names directly inside the folder, so a test can compare the whole cache against an
// exact list and catch any leftover temporary file; sorting makes the result independent of the
// directory iterator's order.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// 2021-03-04 05:06:07 UTC.
constexpr std::time_t kFileTime = 1614834367;

// Each test gets a fresh scratch folder whose www root is served by a lighttpd child process on a
// free port, plus an empty cache folder that the downloader writes into; the downloader is wired
// to this fixture's stop flag and progress counters.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string lighttpd = FindProgram("lighttpd");
        // A missing tool skips the test instead of failing it, since every test here needs the
        // real server.
        if (lighttpd.empty()) GTEST_SKIP() << "lighttpd is not installed (scripts/install-deps installs it)";
        std::string htpasswd = FindProgram("htpasswd");
        if (htpasswd.empty()) GTEST_SKIP() << "htpasswd is not installed (package apache2-utils)";

        fs::create_directories(dir_ / "www/private");
        fs::create_directories(dir_ / "cache");
        // 50000 bytes whose values vary with position, so a truncated, shifted or partly written
        // copy never compares equal to the body.
        for (int i = 0; i < 50000; ++i) body_ += static_cast<char>((i * 7 + i / 256) & 0xFF);
        WriteFile(dir_ / "www/data.bin", body_);
        // Access and modification time both become kFileTime, so the server's Last-Modified is
        // known and the saved copy's time can be checked against it.
        const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "www/data.bin").c_str(), times, 0), 0);
        // The mix of CRLF and bare LF line ends lets the text-mode test check that both kinds are
        // dropped.
        WriteFile(dir_ / "www/page.html", "<html>\r\n<body>\r\nhello\r\n</body>\n</html>\r\n");
        WriteFile(dir_ / "www/index.html", "default\r\ndocument\r\n");
        WriteFile(dir_ / "www/private/secret.bin", "secret");
        // -c creates the password file, -b takes the password from the command line and -B stores
        // it with bcrypt; a nonzero exit fails the setup.
        std::string make_passwords = htpasswd + " -cbB " + (dir_ / "htpasswd") + " alice s3cret 2>/dev/null";
        ASSERT_EQ(std::system(make_passwords.c_str()), 0);

        port_ = FreePort();
        std::string extra;
        // The auth modules protect the private folder with the htpasswd file, and index-file.names
        // makes an empty page name serve index.html, which the text-mode test relies on.
        extra += "server.modules = (\"mod_auth\", \"mod_authn_file\")\n";
        extra += "index-file.names = ( \"index.html\" )\n";
        extra +=
            "mimetype.assign = ( \".bin\" => \"application/octet-stream\", \".html\" => \"text/html\" )\n";
        const std::string conf = LighttpdConfig(dir_ / "www", port_, dir_.path(), dir_ / "htpasswd", extra);
        WriteFile(dir_ / "lighttpd.conf", conf);
        // -D keeps lighttpd in the foreground, so the fixture's child process owns it; its output
        // goes to lighttpd.out.
        server_.emplace(std::vector<std::string>{lighttpd, "-D", "-f", dir_ / "lighttpd.conf"},
                        dir_ / "lighttpd.out");
        std::string why;
        // Waits until the port accepts connections, so no test races the server's start.
        ASSERT_TRUE(server_->WaitForPort(port_, &why)) << why;

        // The base URL is the bare origin; in script-page mode the page name is fetched from it,
        // as the text-mode test shows with an empty URL.
        downloader_.SetBaseUrl(Url(""));
        downloader_.SetTargetFolder(cache());
        downloader_.SetStop(&stop_);
        downloader_.SetProgress(&progress_);
        downloader_.SetTimeouts(5s, 10s);
        downloader_.SetMode(CHttpDownloader::kObject);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string cache() const { return dir_ / "cache"; }

    // The exception a download throws; fails the test when it succeeds.
    CDownloadException Failure(const std::string& name, const std::string& url, bool notify = true) {
        try {
            downloader_.Download(name, url, notify);
        } catch (const CDownloadException& e) {
            return e;
        }
        ADD_FAILURE() << "download of " << url << " as " << name << " succeeded";
        // Returns a placeholder so the caller's own checks can still run after the failure is
        // recorded.
        return CDownloadException(-1, 0, "");
    }

    ScratchDir dir_{"skenvara-update-test"};
    std::string body_;
    int port_ = 0;
    std::optional<ChildProcess> server_;
    DownloadStop stop_;
    DownloadProgress progress_;
    CHttpDownloader downloader_;
};

// The symlink under the wanted name points outside the cache; the download must leave a regular
// file there and outside.bin unchanged.
TEST_F(DownloaderTest, ObjectIsSavedWithTheServerTimeAndReplacesWithoutFollowingSymlinks) {
    // A symlink under the wanted name must be replaced, never written through.
    WriteFile(dir_ / "outside.bin", "keep");
    fs::create_symlink(dir_ / "outside.bin", dir_ / "cache/data.bin");

    downloader_.Download("data.bin", Url("/data.bin"), true);

    EXPECT_FALSE(fs::is_symlink(dir_ / "cache/data.bin"));
    EXPECT_EQ(ReadFile(dir_ / "cache/data.bin"), body_);
    EXPECT_EQ(ReadFile(dir_ / "outside.bin"), "keep");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "cache/data.bin").c_str(), &st), 0);
    // The saved copy takes the server's Last-Modified, which is the source file time set in SetUp.
    EXPECT_EQ(st.st_mtime, kFileTime);
    EXPECT_EQ(Entries(cache()), std::vector<std::string>{"data.bin"});  // no temporary file left
    // object_size keeps the full body length after the save, while bytes_received is back at zero.
    EXPECT_EQ(progress_.object_size.load(), body_.size());
    EXPECT_EQ(progress_.bytes_received.load(), 0u);  // reset after the save
}

// Every case asks for old.bin, which already exists; a refused answer must throw kHttpStatus with
// the server's status, pass that status and the URL to the listener, and leave the old file as the
// only entry in the cache.
TEST_F(DownloaderTest, RefusedAnswersThrowTheirStatusAndKeepTheOldFile) {
    WriteFile(dir_ / "cache/old.bin", "old version");
    int told_status = 0;
    std::string told_url;
    downloader_.SetStatusListener([&](int status, const std::string& url) {
        told_status = status;
        told_url = url;
    });
    // The cases are a missing file, the private file with no credentials, and the private file
    // with a wrong password.
    struct Case {
        std::string path;
        bool use_auth;
        std::string password;
        int status;
    } cases[] = {
        {"/missing.bin", false, "", 404},
        {"/private/secret.bin", false, "", 401},
        {"/private/secret.bin", true, "wrong", 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.password);
        // Credentials are set per case, so with use_auth false nothing is sent even though a user
        // is given.
        downloader_.SetCredentials(c.use_auth, "alice", c.password);
        CDownloadException e = Failure("old.bin", Url(c.path));
        EXPECT_EQ(e.code(), CDownloadException::kHttpStatus);
        EXPECT_EQ(e.http_status(), c.status);
        EXPECT_EQ(told_status, c.status);
        EXPECT_EQ(told_url, Url(c.path));
        EXPECT_EQ(ReadFile(dir_ / "cache/old.bin"), "old version");
        EXPECT_EQ(Entries(cache()), std::vector<std::string>{"old.bin"});
    }

    // The right password, sent to the configured origin, reaches the file.
    downloader_.SetCredentials(true, "alice", "s3cret");
    downloader_.Download("secret.bin", Url("/private/secret.bin"), true);
    EXPECT_EQ(ReadFile(dir_ / "cache/secret.bin"), "secret");

    // Without the notify flag the body of any answer is saved (the update-configuration file).
    downloader_.Download("config.txt", Url("/missing.bin"), false);
    // The 404 answer's body is written, so the file exists although the status was an error.
    EXPECT_TRUE(fs::exists(dir_ / "cache/config.txt"));
}

// Each name would leave the cache folder, name a subfolder, use a drive or backslash form, be
// empty or hold a newline; each must throw kInternet before anything is written, so the cache
// stays empty and nothing appears beside it.
TEST_F(DownloaderTest, NamesThatWouldLeaveTheFolderAreRefused) {
    for (const std::string& name :
         std::vector<std::string>{"../escape.bin", "..", ".", "sub/data.bin", "/tmp/data.bin", "a\\b.bin",
                                  "c:data.bin", "", std::string("a\nb")}) {
        SCOPED_TRACE(name);
        CDownloadException e = Failure(name, Url("/data.bin"));
        EXPECT_EQ(e.code(), CDownloadException::kInternet);
    }
    EXPECT_TRUE(Entries(cache()).empty());
    EXPECT_FALSE(fs::exists(dir_ / "escape.bin"));
}

TEST_F(DownloaderTest, BodyOverTheSizeCapIsNotSaved) {
    // With the 50000-byte body, a cap of 49999 refuses the body with kInternet and saves nothing,
    // while a cap of 50000 saves it: the cap is inclusive.
    downloader_.SetMaxBytes(body_.size() - 1);
    EXPECT_EQ(Failure("data.bin", Url("/data.bin")).code(), CDownloadException::kInternet);
    EXPECT_TRUE(Entries(cache()).empty());

    downloader_.SetMaxBytes(body_.size());
    downloader_.Download("data.bin", Url("/data.bin"), true);
    EXPECT_EQ(ReadFile(dir_ / "cache/data.bin"), body_);
}

TEST_F(DownloaderTest, TextModesDropLineEnds) {
    // In this mode both calls below save to temp.html whatever name is asked, with every CR and LF
    // removed.
    downloader_.SetMode(CHttpDownloader::kScriptPage);
    downloader_.Download("page.html", "", true);
    EXPECT_EQ(ReadFile(dir_ / "cache/temp.html"), "<html><body>hello</body></html>");

    // An empty page name asks for the server's default document.
    downloader_.Download("", "", true);
    EXPECT_EQ(ReadFile(dir_ / "cache/temp.html"), "defaultdocument");

    downloader_.SetMode(CHttpDownloader::kTextFile);
    // Preset so that the later check shows text-file mode leaves the progress counter untouched.
    progress_.bytes_received = 7;
    // A URL given without a scheme still fetches page.html.
    downloader_.Download("items.txt", "127.0.0.1:" + std::to_string(port_) + "/page.html", true);
    EXPECT_EQ(ReadFile(dir_ / "cache/items.txt"), "<html><body>hello</body></html>");
    EXPECT_EQ(progress_.bytes_received.load(), 7u);  // no progress in this mode
}

// IsUnchanged asks the server for size and Last-Modified; a copy counts as unchanged when the size
// is equal and the time within two seconds, so offsets of 0, +2 and -2 pass, +3 and +60 fail, and
// a size one byte short fails even at the exact time.
TEST_F(DownloaderTest, HeadCheckComparesSizeAndTimeWithinTwoSeconds) {
    struct Case {
        std::uint64_t size;
        std::time_t time;
        bool unchanged;
    } cases[] = {
        {body_.size(), kFileTime, true},       {body_.size(), kFileTime + 2, true},
        {body_.size(), kFileTime - 2, true},   {body_.size(), kFileTime + 3, false},
        {body_.size(), kFileTime + 60, false}, {body_.size() - 1, kFileTime, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time - kFileTime);
        std::uint64_t size = c.size;
        EXPECT_EQ(downloader_.IsUnchanged(Url("/data.bin"), size, c.time), c.unchanged);
        // size is an in-out argument: after each call it holds the server's size, whatever value
        // came in.
        EXPECT_EQ(size, body_.size());
    }
    std::uint64_t size = 0;
    // A missing object counts as changed.
    EXPECT_FALSE(downloader_.IsUnchanged(Url("/missing.bin"), size, kFileTime));
}

// Runs without the fixture: the CannedServer takes the request and never answers, and with
// 60-second timeouts only the stop flag can end the transfer within the test.
TEST(DownloaderStopTest, StopFromAnotherThreadEndsAStalledTransfer) {
    ScratchDir dir;
    CannedServer stalled;
    DownloadStop stop;
    CHttpDownloader downloader;
    downloader.SetTargetFolder(dir / "");
    downloader.SetStop(&stop);
    downloader.SetTimeouts(60s, 60s);
    downloader.SetMode(CHttpDownloader::kObject);

    // Stopped once the request has reached the server, which then never answers.
    std::thread stopper([&] {
        // Waiting for the request to arrive makes the stop land during the transfer rather than
        // before the connection.
        test::WaitUntil([&] { return !stalled.requests().empty(); }, 10s);
        stop.Set();
    });
    int code = -1;
    try {
        downloader.Download("data.bin", stalled.url("/data.bin"), true);
    } catch (const CDownloadException& e) {
        code = e.code();
    }
    stopper.join();
    EXPECT_EQ(code, CDownloadException::kStopped);
    // The stopped transfer leaves no partial or temporary file behind.
    EXPECT_TRUE(Entries(dir / "").empty());

    // Still set: the next download does not start.
    code = -1;
    try {
        downloader.Download("data.bin", stalled.url("/data.bin"), true);
    } catch (const CDownloadException& e) {
        code = e.code();
    }
    EXPECT_EQ(code, CDownloadException::kStopped);
}

}  // namespace
}  // namespace skenvara
