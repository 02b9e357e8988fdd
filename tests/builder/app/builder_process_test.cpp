// Two builder processes: with "Reuse" on, a later start hands its file (made absolute) to the running
// builder and ends; with "Reuse" off it opens a window of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/support/wait_until.h"

namespace skenvara {
namespace {

class BuilderProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"config", "data", "run", "home", "work"})
            ::mkdir(QFile::encodeName(dir_.filePath(name)).constData(), 0700);
        QFile scene(dir_.filePath("work/scene.vdq"));  // an empty file is an empty scene
        ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env_.insert("XDG_DATA_HOME", dir_.filePath("data"));
        env_.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        env_.insert("HOME", dir_.filePath("home"));
    }

    void TearDown() override {
        for (QProcess* p : {&first_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();  // our own child, by its handle
                p->waitForFinished(5000);
            }
        }
    }

    void SetReuse(int reuse) {
        QSettings profile(dir_.filePath("config/skenvara/25.10/Skenvara.ini"), QSettings::IniFormat);
        profile.setValue("Settings/Reuse", reuse);
    }

    void Start(QProcess& process, const QStringList& arguments) {
        process.setProcessEnvironment(env_);
        process.setWorkingDirectory(dir_.filePath("work"));
        process.start(SKENVARA_BUILDER_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Waits until the first builder listens for later starts (on a loaded machine, over 15 s).
    bool WaitForSocket() {
        const QString socket = dir_.filePath("run/skenvara-25.10.socket");
        return test::WaitUntil([&] { return QFileInfo::exists(socket); }, std::chrono::seconds(60),
                               std::chrono::milliseconds(20));
    }

    // What a builder said on standard output so far, waiting up to `ms` for `expected` to appear.
    static QString OutputContaining(QProcess& process, const QString& expected, int ms) {
        QString output;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            process.waitForReadyRead(50);
            output += QString::fromUtf8(process.readAllStandardOutput());
            if (output.contains(expected)) break;
        }
        return output;
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess first_, second_;
};

TEST_F(BuilderProcesses, LaterStartHandsItsFileOverWhenReuseIsOn) {
    SetReuse(1);
    Start(first_, {"--print-open", "--no-splash", "--no-start-dialogs"});
    ASSERT_TRUE(WaitForSocket());
    Start(second_, {"scene.vdq"});  // relative to its own working folder
    ASSERT_TRUE(second_.waitForFinished(60000));
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0);
    const QString expected = "open " + dir_.filePath("work/scene.vdq") + "\n";
    EXPECT_TRUE(OutputContaining(first_, expected, 60000).contains(expected));
    EXPECT_EQ(first_.state(), QProcess::Running);
}

TEST_F(BuilderProcesses, LaterStartOpensItsOwnWindowWhenReuseIsOff) {
    SetReuse(0);
    Start(first_, {"--print-open", "--no-splash", "--no-start-dialogs"});
    ASSERT_TRUE(WaitForSocket());
    Start(second_, {"--print-open", "--no-splash", "scene.vdq"});
    const QString expected = "open " + dir_.filePath("work/scene.vdq") + "\n";
    // The second builder opens the file itself and keeps running; the first is not asked. (Under the
    // sanitizer on a loaded machine its start took over ten seconds.)
    EXPECT_TRUE(OutputContaining(second_, expected, 60000).contains(expected));
    EXPECT_FALSE(second_.waitForFinished(500));
    EXPECT_FALSE(OutputContaining(first_, "open ", 200).contains("open "));
}

}  // namespace
}  // namespace skenvara
