// One upload run against pyftpdlib on 127.0.0.1 (tests/support/ftp_server.py), with tinyproxy as the
// HTTP proxy; the FTP URLs and remote paths as tables.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "make/ftp_upload.h"
#include "tests/support/ftp_recording_host.h"
#include "tests/support/ftp_server_fixture.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::AnyStartsWith;
using test::FtpServerOptions;
using test::ReadFile;
using test::WriteFile;

// Records what the run shows; may set an abort event once a chosen file reaches some progress.
class RecordingHost : public test::RecordingFtpHost<FtpUploadHost> {
public:
    // Forwards to the base recorder first, so its own records (such as last_percent and status)
    // still see every call. The inherited mutex_ guards the checks because progress can come from
    // the upload's thread. The abort fires only once a byte of the chosen file has gone (percent >
    // 0) and only once, and aborted_at lets a test measure how soon the run ends after it.
    void SetFileProgress(int percent, const std::string& name) override {
        RecordingFtpHost::SetFileProgress(percent, name);
        std::lock_guard lock(mutex_);
        if (abort && name == abort_in && percent > 0 && !abort->IsSet()) {
            aborted_at = Clock::now();
            abort->Set();
        }
        // std::exchange empties on_progress before calling it, so the callback runs at most once
        // even though later progress for the same file keeps arriving.
        if (on_progress && name == on_progress_in && percent > 0) std::exchange(on_progress, nullptr)();
    }
    // Not forwarded to the base; every value is kept in order so tests can check both the last and
    // the largest total.
    void SetTotalProgress(int percent) override { totals.push_back(percent); }

    std::vector<int> totals;
    // Null leaves the abort check off; the abort test points it at the fixture's abort_, the same
    // event the run watches.
    WakeEvent* abort = nullptr;
    // Compared exactly with the name the run reports, which is the remote path, e.g. "/c.bin" for
    // the folder "/" (see FtpRemotePath).
    std::string abort_in;
    Clock::time_point aborted_at;
    // Called once, when the file `on_progress_in` has made some progress.
    std::function<void()> on_progress;
    std::string on_progress_in;
};

// Whole-line match only; a command with extra arguments does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // The next search starts one past the last hit, so overlapping pieces count: "aaa" holds "aa"
    // twice.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Throws, as recursive_directory_iterator does, if the folder does not exist; used to show that no
// temporary upload name was left behind.
std::vector<std::string> TmpFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
}

class FtpUploadTest : public test::FtpServerFixture {
protected:
    // Local files named as given, with the given sizes, in upload order.
    std::vector<std::string> LocalFiles(const std::vector<std::pair<std::string, size_t>>& files) {
        fs::create_directories(dir_ / "local");
        std::vector<std::string> paths;
        // A distinct seed per file keeps two files of equal size from being built from the same
        // seed.
        int seed = 1;
        for (const auto& [name, size] : files) {
            // Names are kept as given, "%20" included; decoding is left to the upload.
            paths.push_back(dir_ / ("local/" + name));
            WriteFile(paths.back(), test::FtpTestBytes(size, seed++));
        }
        return paths;
    }

    // The refused-password test shows "alice"/"secret" are what the server accepts. Test one
    // checks "secret" never reaches the status text.
    FtpUploadSettings Settings(const std::string& remote_dir = "/") const {
        FtpUploadSettings s;
        s.url = server_->url();
        s.remote_dir = remote_dir;
        s.user = "alice";
        s.password = "secret";
        return s;
    }

    // Set only by host_ in the abort test; every other run passes it unset.
    WakeEvent abort_;
    RecordingHost host_;
};

TEST_F(FtpUploadTest, StoresEveryFileByteExactUnderATemporaryNameThenRenames) {
    StartServer();
    fs::create_directories(root() + "/www");
    // An existing b511.bin makes at least one store replace a live file rather than create one.
    WriteFile(root() + "/www/b511.bin", "old contents");
    // Sizes straddle the 512-byte boundary, and include an empty file and one of 2 MiB plus 3
    // bytes, which is odd-sized and much larger than the others.
    const auto files = LocalFiles({{"a0.bin", 0},
                                   {"b511.bin", 511},
                                   {"c512.bin", 512},
                                   {"d1022.bin", 1022},
                                   {"e2mb.bin", 2 * 1024 * 1024 + 3},
                                   {"page%20one.html", 100}});
    ASSERT_TRUE(RunFtpUpload(files, Settings("/www"), &host_, abort_)) << host_.status();

    for (const auto& path : files) {
        std::string name = fs::path(path).filename().string();
        // The local "%20" is stored under its decoded name, the same rule FtpRemotePath applies to
        // "my%20page.html".
        if (name == "page%20one.html") name = "page one.html";
        EXPECT_EQ(ReadFile(root() + "/www/" + name), ReadFile(path)) << name;
    }
    EXPECT_TRUE(TmpFiles(root()).empty());
    const auto commands = server_->Commands();
    EXPECT_TRUE(Contains(commands, "STOR d1022.bin.tmp"));
    EXPECT_TRUE(Contains(commands, "RNFR d1022.bin.tmp"));
    EXPECT_TRUE(Contains(commands, "RNTO d1022.bin"));
    EXPECT_TRUE(Contains(commands, "RNTO page one.html"));
    EXPECT_FALSE(AnyStartsWith(commands, "DELE"));
    // Each store starts afresh, right before its STOR.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "REST 0"), 6);
    // One folder change for the whole upload, to the folder below the logon folder.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](auto& l) { return l.rfind("CWD", 0) == 0; }),
              1);
    EXPECT_TRUE(Contains(commands, "CWD /www"));
    EXPECT_FALSE(host_.bad_percent);
    // The key is the remote path without a leading slash, as FtpRemotePath("/www", …) gives
    // "www/…".
    EXPECT_EQ(host_.last_percent["www/e2mb.bin"], 100);
    EXPECT_EQ(host_.totals.back(), 100);
    EXPECT_TRUE(host_.HasNote({FtpNoteKind::kPassHidden}));
    EXPECT_EQ(host_.status().find("secret"), std::string::npos);
}

TEST_F(FtpUploadTest, TheLiveFileIsAlwaysWholeWhileAThrottledStoreRuns) {
    FtpServerOptions options;
    // pyftpdlib lets the first `throttle` bytes through and then pauses about two seconds per `throttle`.
    options.throttle = 160 * 1024;
    StartServer(options);
    // Same size as the new file but a different seed, so any mix of the two matches neither whole.
    const std::string old_bytes = test::FtpTestBytes(400 * 1024, 9);
    WriteFile(root() + "/big.bin", old_bytes);
    const auto files = LocalFiles({{"big.bin", 400 * 1024}});
    // Read before the run starts, so the reader thread compares against a fixed value.
    const std::string new_bytes = ReadFile(files[0]);

    std::atomic<bool> done{false};
    int reads = 0, torn = 0;
    std::thread reader([&] {
        // One read every 20 ms or so. After the first 160 KiB, the remaining 240 KiB is 1.5
        // throttle units, so roughly 3 s of pauses, which gives many more reads than the 5
        // required.
        while (!done) {
            const std::string seen = ReadFile(root() + "/big.bin");
            ++reads;
            if (seen != old_bytes && seen != new_bytes) ++torn;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool ok = RunFtpUpload(files, Settings(), &host_, abort_);
    // The reader is stopped and joined before any ASSERT can return early. Otherwise the thread
    // would outlive the locals it captures by reference.
    done = true;
    reader.join();
    ASSERT_TRUE(ok) << host_.status();
    EXPECT_EQ(ReadFile(root() + "/big.bin"), new_bytes);
    EXPECT_GT(reads, 5);
    EXPECT_EQ(torn, 0);
}

TEST_F(FtpUploadTest, ARefusedPasswordEndsTheLogonWithTheServersText) {
    StartServer();
    FtpUploadSettings settings = Settings();
    settings.password = "wrong";
    EXPECT_FALSE(RunFtpUpload(LocalFiles({{"a.html", 10}}), settings, &host_, abort_));
    EXPECT_NE(host_.status().find("530 "), std::string::npos) << host_.status();
    // The logon note must be the last one, so nothing is tried after it.
    EXPECT_EQ(host_.notes().back(), FtpNote{FtpNoteKind::kLogonFailed});
    EXPECT_FALSE(AnyStartsWith(server_->Commands(), "STOR"));
}

TEST_F(FtpUploadTest, ARefusedStoreIsShownTheNextFileTriedAndThePageHeldBack) {
    FtpServerOptions options;
    options.refuse_stor = "b.png";
    StartServer(options);
    // page.html comes last, after the files it may need. The refused b.png must hold it back while
    // c.png is still stored.
    const auto files = LocalFiles({{"a.png", 10}, {"b.png", 20}, {"c.png", 30}, {"page.html", 40}});
    EXPECT_FALSE(RunFtpUpload(files, Settings(), &host_, abort_));
    EXPECT_NE(host_.status().find("550 Not enough room for b.png."), std::string::npos) << host_.status();
    EXPECT_TRUE(fs::exists(root() + "/a.png"));
    EXPECT_FALSE(fs::exists(root() + "/b.png"));
    EXPECT_EQ(ReadFile(root() + "/c.png"), ReadFile(files[2]));
    EXPECT_FALSE(fs::exists(root() + "/page.html"));
    EXPECT_TRUE(host_.HasNote({FtpNoteKind::kPageHeld, "page.html"}));
    EXPECT_EQ(host_.totals.back(), 50) << "two files of four were stored";
}

// The server goes away in the middle of the second file: the bar stays at what was stored, the loss is
// told in one line that says why, and nothing after it is tried.
TEST_F(FtpUploadTest, AServerKilledMidUploadLeavesTheBarAtWhatWasStored) {
    FtpServerOptions options;
    // With 64 KiB throttling, a 1 MiB b.png keeps its store running long enough for the kill to
    // land during it.
    options.throttle = 64 * 1024;
    StartServer(options);
    const auto files =
        LocalFiles({{"a.png", 1000}, {"b.png", 1024 * 1024}, {"items.txt", 50}, {"page.html", 40}});
    // Matched against the remote path, so the kill happens once b.png has started sending.
    host_.on_progress_in = "/b.png";
    host_.on_progress = [this] { server_->Kill(); };
    EXPECT_FALSE(RunFtpUpload(files, Settings(), &host_, abort_));
    const std::string status = host_.status();
    EXPECT_EQ(ReadFile(root() + "/a.png"), ReadFile(files[0]));
    for (const char* name : {"b.png", "items.txt", "page.html"})
        EXPECT_FALSE(fs::exists(root() + "/" + name));
    ASSERT_FALSE(host_.totals.empty());
    // One file of four stored gives 25. The maximum check below shows the bar never went past it,
    // even briefly.
    EXPECT_EQ(host_.totals.back(), 25) << status;
    EXPECT_EQ(*std::max_element(host_.totals.begin(), host_.totals.end()), 25) << status;
    const auto notes = host_.notes();
    // The four excluded kinds are the ones a normal run shows. Anything else counts as a failure,
    // and there must be exactly one.
    const auto failures = std::count_if(notes.begin(), notes.end(), [](const FtpNote& n) {
        return n.kind != FtpNoteKind::kConnecting && n.kind != FtpNoteKind::kPassHidden &&
               n.kind != FtpNoteKind::kChangingType && n.kind != FtpNoteKind::kResuming;
    });
    EXPECT_EQ(failures, 1) << status;
    ASSERT_EQ(host_.CountNotes(FtpNoteKind::kConnectionLost), 1u) << status;
    EXPECT_FALSE(notes.back().detail.empty());
    // items.txt never appears in the status, so it was not tried after the loss.
    EXPECT_EQ(Count(status, "items.txt"), 0u) << status;
}

TEST_F(FtpUploadTest, ARenameRefusedOntoAFileDeletesTheLiveFileOnlyThen) {
    FtpServerOptions options;
    options.refuse_rename_onto_file = true;
    StartServer(options);
    WriteFile(root() + "/a.html", "old");
    const auto files = LocalFiles({{"a.html", 50}, {"new.html", 60}});
    ASSERT_TRUE(RunFtpUpload(files, Settings(), &host_, abort_)) << host_.status();
    EXPECT_EQ(ReadFile(root() + "/a.html"), ReadFile(files[0]));
    const auto commands = server_->Commands();
    // DELE must be present and RNTO of the same name must come after it. The live file is deleted
    // only once the rename onto it has been refused.
    const auto dele = std::find(commands.begin(), commands.end(), "DELE a.html");
    ASSERT_NE(dele, commands.end());
    EXPECT_NE(std::find(dele, commands.end(), "RNTO a.html"), commands.end());
    EXPECT_FALSE(Contains(commands, "DELE new.html"));  // a new name renames at the first try
    EXPECT_TRUE(TmpFiles(root()).empty());
}

TEST_F(FtpUploadTest, APasvAddressElsewhereIsIgnoredForThePeerOfTheControlConnection) {
    FtpServerOptions options;
    // The server's PASV reply names 127.0.0.2. A byte-exact upload then shows the data connection
    // went to the control peer instead.
    options.masquerade = "127.0.0.2";
    StartServer(options);
    const auto files = LocalFiles({{"a.html", 1000}});
    ASSERT_TRUE(RunFtpUpload(files, Settings(), &host_, abort_)) << host_.status();
    // The reply's address is shown in the status even though it is not used.
    EXPECT_NE(host_.status().find("(127,0,0,2,"), std::string::npos);
    EXPECT_EQ(ReadFile(root() + "/a.html"), ReadFile(files[0]));
}

TEST_F(FtpUploadTest, OverIpv6TheDataConnectionComesFromEpsv) {
    FtpServerOptions options;
    options.ipv6 = true;
    StartServer(options);
    // 70000 bytes is more than one 64 KiB block.
    const auto files = LocalFiles({{"a.html", 70000}});
    ASSERT_TRUE(RunFtpUpload(files, Settings(), &host_, abort_)) << host_.status();
    EXPECT_EQ(ReadFile(root() + "/a.html"), ReadFile(files[0]));
    EXPECT_TRUE(Contains(server_->Commands(), "EPSV"));
    EXPECT_FALSE(Contains(server_->Commands(), "PASV"));
}

TEST_F(FtpUploadTest, AbortInTheThirdFileEndsItAtOnceAndKeepsTheLiveFiles) {
    FtpServerOptions options;
    options.throttle = 128 * 1024;
    StartServer(options);
    std::vector<std::pair<std::string, size_t>> sizes;
    for (char c = 'a'; c <= 'e'; ++c) {
        // Under 128 KiB throttling, the 8 MiB c.bin would take about two minutes. Ending within a
        // second of the abort shows the store was cut off rather than finished.
        sizes.push_back({std::string(1, c) + ".bin", c == 'c' ? 8 * 1024 * 1024 : 2000});
        // Each remote file starts as "old <name>", so any file the run did not finish is easy to
        // recognise.
        WriteFile(root() + "/" + sizes.back().first, "old " + sizes.back().first);
    }
    const auto files = LocalFiles(sizes);
    host_.abort = &abort_;
    host_.abort_in = "/c.bin";
    EXPECT_FALSE(RunFtpUpload(files, Settings(), &host_, abort_));
    const auto ended = Clock::now();
    ASSERT_TRUE(abort_.IsSet());
    // Measured from the moment the abort was set, not from the start of the run.
    EXPECT_LT(ended - host_.aborted_at, std::chrono::seconds(1));
    EXPECT_EQ(ReadFile(root() + "/a.bin"), ReadFile(files[0]));
    EXPECT_EQ(ReadFile(root() + "/b.bin"), ReadFile(files[1]));
    for (const char* name : {"c.bin", "d.bin", "e.bin"})
        EXPECT_EQ(ReadFile(root() + "/" + name), std::string("old ") + name);
    EXPECT_TRUE(TmpFiles(root()).empty());
    EXPECT_FALSE(AnyStartsWith(server_->Commands(), "STOR d.bin"));
    EXPECT_EQ(host_.CountNotes(FtpNoteKind::kAborted), 1u) << host_.status();
    // Two of five files stored is 40.
    EXPECT_EQ(host_.totals.back(), 40) << "two files of five were stored";
}

TEST_F(FtpUploadTest, TunnelsControlAndDataThroughTheHttpProxy) {
    const std::string tinyproxy = test::FindProgram("tinyproxy");
    // The test is skipped rather than failed when the proxy program is absent.
    if (tinyproxy.empty()) GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps installs it)";
    StartServer();
    const int proxy_port = test::FreePort();
    WriteFile(dir_ / "tinyproxy.conf",
              "Port " + std::to_string(proxy_port) +
                  "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nLogLevel Connect\n"
                  "LogFile \"" +
                  (dir_ / "tinyproxy.log") + "\"\n");
    // "-d" keeps tinyproxy in the foreground, so ChildProcess owns it and ends it with the test.
    test::ChildProcess proxy({tinyproxy, "-d", "-c", dir_ / "tinyproxy.conf"}, dir_ / "tinyproxy.out");
    std::string why;
    // The upload must not start before the proxy listens, or the first connect would be refused.
    ASSERT_TRUE(proxy.WaitForPort(proxy_port, &why)) << why;

    FtpUploadSettings settings = Settings();
    settings.use_proxy = true;
    settings.proxy_host = "127.0.0.1";
    settings.proxy_port = proxy_port;
    const auto files = LocalFiles({{"a.html", 3000}, {"b.html", 10}});
    ASSERT_TRUE(RunFtpUpload(files, settings, &host_, abort_)) << host_.status();
    EXPECT_EQ(ReadFile(root() + "/a.html"), ReadFile(files[0]));
    EXPECT_TRUE(host_.HasNote({FtpNoteKind::kConnectingProxy, "127.0.0.1"}));

    // One tunnel to the control port, and one to a passive port for each file.
    const std::string log = ReadFile(dir_ / "tinyproxy.log");
    const std::string control = "CONNECT 127.0.0.1:" + std::to_string(server_->port());
    EXPECT_NE(log.find(control), std::string::npos) << log;
    size_t tunnels = 0;
    for (size_t at = log.find("CONNECT 127.0.0.1:"); at != std::string::npos;
         at = log.find("CONNECT 127.0.0.1:", at + 1))
        ++tunnels;
    EXPECT_GE(tunnels, 3u) << log;

    // A proxy that refuses the tunnel: its status in the client's note.
    FtpUploadSettings refused = settings;
    // Port 1 has no server, so the proxy cannot open the tunnel and answers with an error status.
    refused.url = "ftp://127.0.0.1:1";
    // A fresh host keeps the first run's notes out of the counts below.
    RecordingHost host;
    EXPECT_FALSE(RunFtpUpload(files, refused, &host, abort_));
    const auto notes = host.notes();
    ASSERT_GE(notes.size(), 2u) << host.status();
    EXPECT_EQ(notes[notes.size() - 2].kind, FtpNoteKind::kProxyRefused);
    EXPECT_EQ(notes[notes.size() - 2].subject, "127.0.0.1");
    // A detail other than "0" shows the proxy's own status was read into the note.
    EXPECT_NE(notes[notes.size() - 2].detail, "0");
}

TEST(FtpUploadRulesTest, UrlsAndRemotePaths) {
    struct UrlCase {
        const char* url;
        bool ok;
        const char* host;
        int port;
    } urls[] = {
        {"ftp://example.org", true, "example.org", 21},
        {"FTP://example.org:2121", true, "example.org", 2121},
        {"ftp://[::1]:2121/x", true, "::1", 2121},
        {"ftp://example.org:", false, "", 0},
        {"ftp://example.org:0", false, "", 0},
        {"ftp://example.org:99999", false, "", 0},
        {"ftp://", false, "", 0},
        {"http://example.org", false, "", 0},
        {"ftp://user@example.org", false, "", 0},
        {"ftp://exa mple.org", false, "", 0},
    };
    // Hosts and ports are checked only where the URL is expected to be accepted.
    for (const auto& c : urls) {
        std::string host;
        int port = 0;
        EXPECT_EQ(SplitFtpUrl(c.url, &host, &port), c.ok) << c.url;
        if (c.ok) {
            // Joined as "host:port", so one failure message shows both parts.
            EXPECT_EQ(host + ":" + std::to_string(port), std::string(c.host) + ":" + std::to_string(c.port));
        }
    }
    // The "/" folder keeps its leading slash, a named folder loses it, and an empty folder gives
    // the bare name.
    EXPECT_EQ(FtpRemotePath("/", "/tmp/out/a.html"), "/a.html");
    EXPECT_EQ(FtpRemotePath("/www", "/tmp/out/a.html"), "www/a.html");
    EXPECT_EQ(FtpRemotePath("", "/tmp/out/a.html"), "a.html");
    EXPECT_EQ(FtpRemotePath("/www", "/tmp/out/my%20page.html"), "www/my page.html");

    // An invalid URL stops the run before any connection.
    RecordingHost host;
    WakeEvent abort;
    FtpUploadSettings settings;
    settings.url = "http://example.org";
    // "/nonexistent" is never opened, because the URL is rejected first.
    EXPECT_FALSE(RunFtpUpload({"/nonexistent"}, settings, &host, abort));
    // Exactly one note, kBadUrl, and no "Connecting" in the status: no connection was tried.
    EXPECT_EQ(host.notes(), std::vector<FtpNote>{{FtpNoteKind::kBadUrl}});
    EXPECT_EQ(host.status().find("Connecting"), std::string::npos);
}

}  // namespace
}  // namespace skenvara
