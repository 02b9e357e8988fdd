// The hand-over socket between two builders: what it takes, what it refuses, and who may listen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "builder/app/instance_channel.h"

namespace skenvara {
namespace {

// A message around raw path bytes, which EncodeHandOverMessage (taking a QString) cannot make malformed.
QByteArray RawMessage(const QByteArray& body) {
    QByteArray message("SKVO");
    for (int shift = 0; shift < 32; shift += 8) message.append(char((body.size() >> shift) & 0xFF));
    return message + body;
}

// The sender blocks on its socket, so it runs on a thread of its own while this one serves.
template <typename Send>
HandOverResult RunSender(Send send) {
    auto result = std::async(std::launch::async, send);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    return result.get();
}

class InstanceChannel : public ::testing::Test {
protected:
    void SetUp() override { socket_ = dir_.filePath("builder.socket"); }

    QTemporaryDir dir_;
    QString socket_;
    QStringList opened_;
    bool accept_ = true;
};

TEST_F(InstanceChannel, RunningBuilderTakesAnAbsolutePath) {
    InstanceServer server([this] { return accept_; });
    QObject::connect(&server, &InstanceServer::openRequested, [this](const QString& p) { opened_ << p; });
    ASSERT_TRUE(server.Listen(socket_));
    // Only this user may connect.
    EXPECT_EQ(QFileInfo(socket_).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());

    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, "/scenes/my scene.vdq"); }),
              HandOverResult::Done);
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, ""); }), HandOverResult::Done);
    // Whole characters of two, three and four bytes, also as the path's last bytes.
    const QString wide = QString::fromUtf8("/sc\xC3\xA8nes/\xE2\x82\xAC/\xF0\x9F\x98\x80");
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, wide); }), HandOverResult::Done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened_.size() >= 3; }, 5000));
    EXPECT_EQ(opened_, (QStringList{"/scenes/my scene.vdq", "", wide}));

    accept_ = false;  // a modal dialog is open
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, "/scenes/b.vdq"); }),
              HandOverResult::Busy);
    // A path taken after it shows that the busy one was not opened meanwhile.
    accept_ = true;
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, "/scenes/c.vdq"); }),
              HandOverResult::Done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened_.size() >= 4; }, 5000));
    EXPECT_EQ(opened_.last(), "/scenes/c.vdq");
    EXPECT_EQ(opened_.size(), 4);
}

TEST_F(InstanceChannel, RefusesMessagesItMustNotActOn) {
    InstanceServer server([] { return true; });
    QObject::connect(&server, &InstanceServer::openRequested, [this](const QString& p) { opened_ << p; });
    ASSERT_TRUE(server.Listen(socket_));

    const QByteArray too_long = EncodeHandOverMessage("/" + QString(kMaxHandOverPathBytes, QLatin1Char('a')));
    QByteArray lying_header = EncodeHandOverMessage("/a.vdq");
    lying_header[4] = char(0xFF);  // claims 255 + bytes; no more than 6 follow
    lying_header[7] = char(0x7F);
    struct Case {
        std::string name;
        QByteArray message;
    };
    std::vector<Case> cases = {
        {"over-long path", too_long},
        {"length field far beyond the limit", lying_header},
        {"relative path", EncodeHandOverMessage("scene.vdq")},
        {"wrong magic", QByteArray("XXXX\x01\x00\x00\x00/", 9)},
        {"embedded zero", EncodeHandOverMessage(QString::fromUtf8("/a\0b", 4))},
        {"invalid UTF-8", RawMessage("/\xC3\x28")},
        {"overlong slash", RawMessage("/a\xC0\xAF")},
        {"surrogate half", RawMessage("/\xED\xA0\x80")},
        {"beyond U+10FFFF", RawMessage("/\xF4\x90\x80\x80")},
        {"bytes after the path", EncodeHandOverMessage("/a.vdq") + "trailing"},
    };
    // A character cut short is malformed wherever it stands, also as the last bytes of the path (where a
    // decoder that waits for more input would drop it and leave "/").
    for (const QByteArray& whole :
         {QByteArray("\xC3\xA9"), QByteArray("\xE2\x82\xAC"), QByteArray("\xF0\x9F\x98\x80")}) {
        for (qsizetype cut = 1; cut < whole.size(); ++cut) {
            const QByteArray part = whole.left(cut);
            const std::string what = std::to_string(cut) + " of " + std::to_string(whole.size()) + " bytes";
            cases.push_back({what + " at the end", RawMessage("/" + part)});
            cases.push_back({what + " in the middle", RawMessage("/a" + part + "b.vdq")});
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunSender([&] { return SendHandOverMessage(socket_, c.message, 3000); }),
                  HandOverResult::Refused);
    }
    // A good message after them is the first to be opened: none of those was.
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, "/good.vdq"); }),
              HandOverResult::Done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened_.isEmpty(); }, 5000));
    EXPECT_EQ(opened_, QStringList{"/good.vdq"});
    // The sender refuses too before anything goes out.
    EXPECT_EQ(HandOverToRunningBuilder(socket_, "relative.vdq"), HandOverResult::Refused);
    EXPECT_EQ(HandOverToRunningBuilder(socket_, "/" + QString(kMaxHandOverPathBytes, QLatin1Char('a'))),
              HandOverResult::Refused);
}

TEST_F(InstanceChannel, StalledSenderIsDroppedAndOthersStillServed) {
    InstanceServer server([] { return true; });
    QObject::connect(&server, &InstanceServer::openRequested, [this](const QString& p) { opened_ << p; });
    ASSERT_TRUE(server.Listen(socket_));
    // Half a header, then silence: no answer before the server gives up on it.
    EXPECT_EQ(RunSender([&] { return SendHandOverMessage(socket_, "SKVO\x05", 500); }),
              HandOverResult::NoBuilder);
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, "/x.vdq"); }), HandOverResult::Done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened_.isEmpty(); }, 5000));
    EXPECT_EQ(opened_, QStringList{"/x.vdq"});
}

TEST_F(InstanceChannel, NobodyListening) {
    EXPECT_EQ(HandOverToRunningBuilder(socket_, "/a.vdq", 500), HandOverResult::NoBuilder);
    EXPECT_EQ(HandOverToRunningBuilder("", "/a.vdq", 500), HandOverResult::NoBuilder);
}

TEST_F(InstanceChannel, StaleSocketIsReplacedLiveOneIsLeftAlone) {
    {
        // A socket file whose server is gone, as a crashed builder leaves it: moved aside while its server
        // closes (which would remove it), then put back.
        QLocalServer crashed;
        ASSERT_TRUE(crashed.listen(socket_));
        ASSERT_EQ(::rename(QFile::encodeName(socket_), QFile::encodeName(socket_ + ".keep")), 0);
    }
    ASSERT_EQ(::rename(QFile::encodeName(socket_ + ".keep"), QFile::encodeName(socket_)), 0);

    InstanceServer first([] { return true; });
    ASSERT_TRUE(first.Listen(socket_));
    // A second builder finds the first one alive and does not take its socket away.
    InstanceServer second([] { return true; });
    EXPECT_FALSE(second.Listen(socket_));
    EXPECT_TRUE(first.IsListening());
    EXPECT_EQ(RunSender([&] { return HandOverToRunningBuilder(socket_, ""); }), HandOverResult::Done);
}

TEST(InstanceSocketPath, PrivateFolderOfThisUser) {
    QString error;
    const QString path = InstanceSocketPath(&error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    // The test program points XDG_RUNTIME_DIR at a 0700 folder of its own.
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/")) << path.toStdString();
    EXPECT_TRUE(path.endsWith("/skenvara-25.10.socket"));
}

TEST(InstanceSocketPath, OpenRuntimeFolderIsNotUsed) {
    QTemporaryDir open_folder;
    ::chmod(open_folder.path().toUtf8().constData(), 0777);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", open_folder.path().toUtf8());
    const QString path = InstanceSocketPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_FALSE(path.startsWith(open_folder.path())) << path.toStdString();
    if (!path.isEmpty()) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFileInfo(path).absolutePath().toUtf8().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_EQ(st.st_uid, ::getuid());
    }
}

}  // namespace
}  // namespace skenvara
