// Scene lines copied in one builder and pasted in another (Reuse off), through the X server's clipboard:
// the format name travels between processes, and the pasted Show keeps its image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "builder/core/scene_payload.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "tests/support/window_manager.h"

namespace skenvara {
namespace {

class ClipboardProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"config", "data", "run", "home"})
            ::mkdir(QFile::encodeName(dir_.filePath(name)).constData(), 0700);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
        env_.insert("XDG_DATA_HOME", dir_.filePath("data"));
        env_.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        env_.insert("HOME", dir_.filePath("home"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    }
    void TearDown() override {
        for (QProcess* p : {&first_, &second_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();  // our own child, by its handle
                p->waitForFinished(5000);
            }
        }
    }
    void Start(QProcess& process, const QString& file) {
        process.setProcessEnvironment(env_);
        process.start(SKENVARA_BUILDER_PROGRAM, {QStringLiteral("--no-splash"), file});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // The builder window whose title names `file`, waiting for it to appear. A search ends early when a
    // window it walks goes away meanwhile (an earlier test's, on a display shared by the program's tests),
    // so it is run again until it names one.
    QString Window(const QString& file) {
        QDeadlineTimer deadline(30000);
        do {
            QProcess search;
            search.start(xdotool_, {"search", "--name", file});
            search.waitForFinished(10000);
            const QString id =
                QString::fromLatin1(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
            if (!id.isEmpty()) return id;
            QTest::qWait(200);
        } while (!deadline.hasExpired());
        return {};
    }
    // Types `keys` into `window` once it has the X input focus. Keys reach one window in order, so only
    // the focus is waited for.
    void Keys(const QString& window, const QStringList& keys) {
        QProcess::execute(xdotool_, {"windowactivate", "--sync", window});
        ASSERT_TRUE(QTest::qWaitFor([&] { return Focused() == window; }, 10000)) << "no focus";
        for (const QString& key : keys)
            QProcess::execute(xdotool_, {"key", "--window", window, "--clearmodifiers", key});
    }
    QString Focused() {
        QProcess focus;
        focus.start(xdotool_, {"getwindowfocus"});
        focus.waitForFinished(10000);
        return QString::fromLatin1(focus.readAllStandardOutput()).trimmed();
    }
    // Whether the X clipboard's owner offers scene lines (this process asks the owner, as a paste does).
    static bool ClipboardHoldsScene() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(QString::fromLatin1(kCopySceneFormat));
    }

    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QString xdotool_;
    QProcess first_, second_;
};

TEST_F(ClipboardProcesses, LinesCopiedInOneBuilderPasteInAnother) {
    ASSERT_FALSE(xdotool_.isEmpty()) << "xdotool types on the X server";
    test::WindowManager wm;
    ASSERT_TRUE(wm.ok());
    {
        CCommandList source;
        auto image = std::make_unique<CImageText>();
        auto show = std::make_unique<CShow>();
        show->SetTarget(image.get());
        image->AddDependent(show.get());
        source.Append(std::move(image));
        source.Append(std::move(show));
        ASSERT_TRUE(SaveSceneToFile(dir_.filePath("copied.vdq").toStdString(), source));
        QFile empty(dir_.filePath("pasted.vdq"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    Start(first_, dir_.filePath("copied.vdq"));
    Start(second_, dir_.filePath("pasted.vdq"));
    const QString from = Window(QStringLiteral("copied.vdq")), to = Window(QStringLiteral("pasted.vdq"));
    ASSERT_FALSE(from.isEmpty());
    ASSERT_FALSE(to.isEmpty());
    Keys(from, {"ctrl+a", "ctrl+c"});
    ASSERT_TRUE(QTest::qWaitFor(ClipboardHoldsScene, 20000)) << "the first builder never copied";
    Keys(to, {"ctrl+v", "ctrl+s"});

    CCommandRegistry registry;
    CCommandList pasted;
    QDeadlineTimer deadline(30000);
    while (pasted.empty() && !deadline.hasExpired()) {
        QTest::qWait(100);
        LoadSceneFromFile(dir_.filePath("pasted.vdq").toStdString(), pasted, registry, SceneReader::Builder);
    }
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->GetType(), kCmdImageText);
    EXPECT_EQ(pasted[1]->GetTarget(), pasted[0]);
}

}  // namespace
}  // namespace skenvara
