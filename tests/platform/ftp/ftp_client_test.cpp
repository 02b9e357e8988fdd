// The FTP client against pyftpdlib on 127.0.0.1 (tests/support/ftp_server.py) and a silent listener for a
// server that never greets; the parsers of what a server sends are checked as tables.
#include "platform/ftp/ftp_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/ftp/ftp_reply.h"
#include "tests/support/canned_server.h"
#include "tests/support/ftp_recording_host.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

using Clock = std::chrono::steady_clock;
using test::AnyStartsWith;
using test::FtpServerOptions;
using RecordingHost = test::RecordingFtpHost<>;

class FtpClientServerTest : public test::FtpServerFixture {
protected:
    bool LogOn(CFtpClient& client) {
        return client.Logon("127.0.0.1", server_->port(), "alice", "secret", "", 0, kFtpDirect);
    }

    RecordingHost host_;
};

TEST_F(FtpClientServerTest, ATwoLineGreetingIsOneReply) {
    FtpServerOptions options;
    options.banner = "Welcome to the test server of the upload client, which greets in more than one line.";
    StartServer(options);
    CFtpClient client(&host_);
    ASSERT_TRUE(LogOn(client));
    const std::string status = host_.status();
    const size_t first = status.find("220-");
    ASSERT_NE(first, std::string::npos) << status;
    EXPECT_NE(status.find("\r\n220 ", first), std::string::npos) << status;
    EXPECT_TRUE(host_.HasNote({FtpNoteKind::kConnecting, "127.0.0.1:" + std::to_string(server_->port())}));
    // The password command is shown by its note, never with the password.
    EXPECT_TRUE(host_.HasNote({FtpNoteKind::kPassHidden}));
    EXPECT_EQ(status.find("secret"), std::string::npos);
    EXPECT_EQ(client.logon_folder(), "/");
    client.Quit();
}

TEST_F(FtpClientServerTest, NamesWithLineBreaksAreRefusedBeforeAnythingIsSent) {
    StartServer();
    CFtpClient client(&host_);
    EXPECT_FALSE(client.Logon("127.0.0.1", server_->port(), "alice\r\nDELE x", "secret", "", 0, kFtpDirect));
    EXPECT_EQ(client.error(), (FtpNote{FtpNoteKind::kUnsafeName, "alice\r\nDELE x"}));
    EXPECT_FALSE(
        client.Logon("127.0.0.1", server_->port(), "alice", std::string("se\0cret", 7), "", 0, kFtpDirect));
    EXPECT_EQ(client.error(), (FtpNote{FtpNoteKind::kUnsafeName, "PASS"}));
    EXPECT_TRUE(server_->Commands().empty());

    ASSERT_TRUE(LogOn(client));
    const std::string file = LocalFile("a.html", 5);
    EXPECT_FALSE(client.PutFile("a.html\r\nDELE b", file));
    EXPECT_FALSE(client.PutFile("www\n/a.html", file));
    EXPECT_FALSE(client.Cwd("x\rDELE y"));
    EXPECT_FALSE(AnyStartsWith(server_->Commands(), "STOR"));
    EXPECT_FALSE(AnyStartsWith(server_->Commands(), "DELE"));
    client.Quit();
}

// A store starts afresh (REST 0 right before STOR), and its bar follows what the server holds: a slow
// server may hold a fraction of what this machine's socket took, and the bar says 100 only once the server
// answered the end of the data and the file is under its own name.
TEST_F(FtpClientServerTest, AFileReaches100OnlyOnceTheServerHoldsItWhole) {
    FtpServerOptions options;
    options.throttle = 256 * 1024;
    // What the server's side may acknowledge without holding it in the file (the system doubles it).
    options.receive_buffer = 16 * 1024;
    StartServer(options);
    constexpr size_t kSize = 1024 * 1024;
    const std::string file = LocalFile("big.bin", kSize);

    struct Report {
        int percent;
        size_t held;  // the bytes the server's file held when the report came
        bool live;    // the file was under its own name
    };
    class WatchingHost : public RecordingHost {
    public:
        explicit WatchingHost(std::string root) : root_(std::move(root)) {}
        void SetFileProgress(int percent, const std::string& name) override {
            RecordingHost::SetFileProgress(percent, name);
            struct stat live {
            }, temporary{};
            const bool is_live = ::stat((root_ + "/big.bin").c_str(), &live) == 0;
            const bool has_tmp = ::stat((root_ + "/big.bin.tmp").c_str(), &temporary) == 0;
            reports.push_back({percent,
                               is_live   ? static_cast<size_t>(live.st_size)
                               : has_tmp ? static_cast<size_t>(temporary.st_size)
                                         : 0,
                               is_live});
        }
        std::vector<Report> reports;

    private:
        std::string root_;
    } host(root());

    CFtpClient client(&host);
    ASSERT_TRUE(LogOn(client));
    ASSERT_TRUE(client.PutFile("big.bin", file)) << host.status();
    client.Quit();

    const auto commands = server_->Commands();
    const auto stor = std::find(commands.begin(), commands.end(), "STOR big.bin.tmp");
    ASSERT_NE(stor, commands.end());
    ASSERT_NE(stor, commands.begin());
    EXPECT_EQ(*(stor - 1), "REST 0");

    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back().percent, 100);
    int highest_unconfirmed = 0;
    for (const Report& r : host.reports) {
        if (r.percent == 100) {
            EXPECT_TRUE(r.live && r.held == kSize) << r.held;
        } else {
            highest_unconfirmed = std::max(highest_unconfirmed, r.percent);
            // What the server's side acknowledged may wait in its socket, not yet in the file: a little,
            // but not what still waits in this machine's socket.
            EXPECT_LE(static_cast<size_t>(r.percent) * kSize / 100, r.held + kSize / 8)
                << r.percent << "% with " << r.held << " bytes held";
        }
    }
    EXPECT_LT(highest_unconfirmed, 100);
}

TEST(FtpClientTest, AServerThatNeverGreetsTimesOutAndAbortEndsTheWaitAtOnce) {
    test::CannedServer silent;
    RecordingHost host;
    FtpTimeouts timeouts;
    timeouts.reply_ms = 300;
    CFtpClient client(&host, nullptr, timeouts);
    auto start = Clock::now();
    EXPECT_FALSE(client.Logon("127.0.0.1", silent.port(), "u", "p", "", 0, kFtpDirect));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    ASSERT_TRUE(client.error());
    EXPECT_EQ(client.error()->kind, FtpNoteKind::kNoReply);
    EXPECT_NE(client.error()->detail.find("did not answer in time"), std::string::npos)
        << client.error()->detail;

    WakeEvent abort;
    CFtpClient patient(&host, &abort);  // 30 s per reply
    // Aborted while it waits for the greeting: once the server has taken its connection.
    const int before = silent.accepted();
    std::thread aborter([&] {
        test::WaitUntil([&] { return silent.accepted() > before; }, std::chrono::seconds(10));
        abort.Set();
    });
    start = Clock::now();
    EXPECT_FALSE(patient.Logon("127.0.0.1", silent.port(), "u", "p", "", 0, kFtpDirect));
    aborter.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(patient.error(), FtpNote{FtpNoteKind::kAborted});
}

TEST(FtpClientTest, TheStatusNamesAPortOtherThan21AndOtherModesAreRefused) {
    RecordingHost host;
    CFtpClient client(&host);
    const int port = test::FreePort();  // nothing listens there
    EXPECT_FALSE(client.Logon("127.0.0.1", port, "u", "p", "", 0, kFtpDirect));
    EXPECT_TRUE(host.HasNote({FtpNoteKind::kConnecting, "127.0.0.1:" + std::to_string(port)}));
    ASSERT_TRUE(client.error());
    EXPECT_EQ(client.error()->kind, FtpNoteKind::kNoReply);
    EXPECT_FALSE(client.Logon("127.0.0.1", 2121, "u", "p", "", 0, 2));
    EXPECT_EQ(client.error(), (FtpNote{FtpNoteKind::kBadMode, "2"}));
    EXPECT_EQ(host.CountNotes(FtpNoteKind::kConnecting), 1u);  // mode 2 stops before connecting
}

TEST(FtpReplyTest, PasvRepliesTable) {
    struct Case {
        const char* reply;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"227 Entering Passive Mode (10,0,0,7,19,137)", true, "10.0.0.7", 5001},
        {"227 =127,0,0,1,4,1 (127,0,0,1,4,1).", true, "127.0.0.1", 1025},
        {"227 ( 1, 2, 3, 4, 0, 1 )", true, "1.2.3.4", 1},
        {"227 Entering Passive Mode 10,0,0,7,19,137", false, "", 0},  // no brackets
        {"227 (10,0,0,7,19,137", false, "", 0},
        {"227 (10,0,0,256,19,137)", false, "", 0},  // each number a byte
        {"227 (10,0,0,7,19,-1)", false, "", 0},
        {"227 (10,0,0,7,19)", false, "", 0},
        {"227 (10,0,0,7,19,137,1)", false, "", 0},
        {"227 (10,0,0,7,0,0)", false, "", 0},  // port 0
        {"227 (a,b,c,d,e,f)", false, "", 0},
        {"227 (10,,0,7,19,137)", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        int port = 0;
        EXPECT_EQ(ParsePasvNumbers(c.reply, &host, &port), c.ok) << c.reply;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.reply;
            EXPECT_EQ(port, c.port) << c.reply;
        }
    }
    // No connection is needed to read a reply; a bad one leaves the client's note.
    RecordingHost recorder;
    CFtpClient client(&recorder);
    std::string host;
    int port = 0;
    EXPECT_TRUE(client.ParsePasvReply("227 (10,0,0,7,19,137)", &host, &port));
    EXPECT_EQ(port, 5001);
    EXPECT_FALSE(client.ParsePasvReply("227 nothing", &host, &port));
    EXPECT_EQ(client.error(), FtpNote{FtpNoteKind::kPasvUnreadable});

    EXPECT_EQ(ParseEpsvPort("229 Entering Extended Passive Mode (|||6446|)"), 6446);
    EXPECT_EQ(ParseEpsvPort("229 (!!!1!)"), 1);
    EXPECT_EQ(ParseEpsvPort("229 (|||0|)"), std::nullopt);
    EXPECT_EQ(ParseEpsvPort("229 (|||70000|)"), std::nullopt);
    EXPECT_EQ(ParseEpsvPort("229 (||1|6446|)"), std::nullopt);
    EXPECT_EQ(ParseEpsvPort("229 |||6446|"), std::nullopt);
    EXPECT_EQ(ParsePwdFolder("257 \"/home/a \"\"q\"\"\" is current"), "/home/a \"q\"");
    EXPECT_EQ(ParsePwdFolder("257 no quotes"), std::nullopt);
}

TEST(FtpReplyTest, RepliesAreAssembledAndBounded) {
    FtpReplyAssembler single;
    EXPECT_EQ(single.AddLine("230 Login successful."), FtpReplyAssembler::Step::kDone);
    EXPECT_EQ(single.code(), 230);
    EXPECT_EQ(single.text(), "230 Login successful.");

    FtpReplyAssembler multi;
    EXPECT_EQ(multi.AddLine("220-Welcome"), FtpReplyAssembler::Step::kMore);
    EXPECT_EQ(multi.AddLine("221 not the end: another code"), FtpReplyAssembler::Step::kMore);
    EXPECT_EQ(multi.AddLine("220-still going"), FtpReplyAssembler::Step::kMore);
    EXPECT_EQ(multi.AddLine("220 Ready."), FtpReplyAssembler::Step::kDone);
    EXPECT_EQ(multi.text(),
              "220-Welcome\r\n221 not the end: another code\r\n220-still going\r\n220 Ready.\r\n");

    for (const char* bad : {"", "22", "abc text", "2200 x", "099 x", "600 x"}) {
        FtpReplyAssembler reply;
        EXPECT_EQ(reply.AddLine(bad), FtpReplyAssembler::Step::kBad) << bad;
    }
    FtpReplyAssembler endless;
    endless.AddLine("220-a");
    FtpReplyAssembler::Step step = FtpReplyAssembler::Step::kMore;
    for (size_t i = 0; i < kMaxFtpReplyLines && step == FtpReplyAssembler::Step::kMore; ++i)
        step = endless.AddLine("x");
    EXPECT_EQ(step, FtpReplyAssembler::Step::kBad);
}

}  // namespace
}  // namespace skenvara
