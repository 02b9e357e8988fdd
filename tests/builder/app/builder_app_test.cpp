// The builder's start-up in-process: "/u" and its look-alikes, a missing file on the command line, and a
// hand-over received by the running builder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#include "builder/app/builder_app.h"
#include "builder/app/instance_channel.h"
#include "builder/app/shell_registration.h"
#include "builder/controls/frame_prompts.h"
#include "builder/core/scene_doc.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/scene_data_source.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "engine/commands/html_commands.h"
#include "engine/scene/builder_options.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

// The base folder that the shell registration files are looked up under, read from XDG_DATA_HOME.
QString DataHome() {
    return qEnvironmentVariable("XDG_DATA_HOME");
}

class BuilderAppTest : public ::testing::Test {
protected:
    // Every message box is recorded instead of shown and answered with IDOK, so a test can check
    // what was said without blocking; Reuse is set to 0 so a start opens its own window instead of
    // handing over to another builder.
    void SetUp() override {
        services().message_box = ([this](const QString& text, MessageIcon, MessageButtons) {
            messages_ << text;
            return IDOK;
        });
        WriteProfileInt(settings(), "Settings", "Reuse", 0);
    }

    // Creates the parent folders first; a failing ASSERT here ends only this helper, not the
    // calling test.
    static void WriteFile(const QString& path, const QByteArray& bytes = {}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    BuilderServices& services() { return services_.services(); }
    BuilderSettings& settings() { return services_.settings(); }

    TestServices services_;
    QStringList messages_;
    QTemporaryDir dir_;
};

// Each spelling gets a fresh registration, a profile with a marker value and a 240-byte options
// file, so every round checks the removal from the same starting state.
TEST_F(BuilderAppTest, UnregisterRemovesRegistrationProfileAndOptions) {
    const QString options = QString::fromStdString(DefaultOptionsPath());
    for (const QString argument : {"/u", "-U", "u"}) {
        SCOPED_TRACE(argument.toStdString());
        ASSERT_TRUE(RegisterProjectType(DataHome(), "/opt/skenvara/skenvara"));
        ASSERT_TRUE(WriteProfileString(settings(), "Settings", "Marker", "x"));
        WriteFile(options, QByteArray(240, '\0'));
        ASSERT_TRUE(QFileInfo::exists(services().settings().path()));

        CBuilderApp app(services_.services());
        // Unregistering does not start the builder: InitInstance is false, yet the exit code is 0
        // and no main frame exists.
        EXPECT_FALSE(app.InitInstance({argument}));
        EXPECT_EQ(app.exit_code(), 0);
        EXPECT_EQ(app.MainFrame(), nullptr);
        for (const QString& file : ShellRegistrationFiles())
            EXPECT_FALSE(QFileInfo::exists(DataHome() + "/" + file)) << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(services().settings().path()));
        EXPECT_FALSE(QFileInfo::exists(options));
        EXPECT_TRUE(messages_.isEmpty());  // it says nothing
    }
}

TEST_F(BuilderAppTest, PageFilesLoadIntoTheCommandOrSayWhyNot) {
    const QString page = dir_.filePath("news.mht");
    WriteFile(page, "MIME-Version: 1.0");
    CBuilderApp app(services_.services());
    CShowHtml show;
    // LoadHtmlFile keeps only the file name in name and the raw bytes in data.
    ASSERT_TRUE(LoadHtmlFile(services(), show, page.toStdString()));
    EXPECT_EQ(show.name, "news.mht");
    EXPECT_EQ(std::string(show.data.begin(), show.data.end()), "MIME-Version: 1.0");
    EXPECT_TRUE(messages_.isEmpty());

    const QString missing = dir_.filePath("gone.html");
    // A missing file gives one message naming its full path and leaves the command as it was, so
    // name still reads news.mht.
    EXPECT_FALSE(LoadHtmlFile(services(), show, missing.toStdString()));
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].contains(missing)) << messages_[0].toStdString();
    EXPECT_EQ(show.name, "news.mht");
}

TEST_F(BuilderAppTest, SlashUWithAFileStartsNormally) {
    const QString missing = dir_.filePath("missing.vdq");
    CBuilderApp app(services_.services());
    // Followed by a file, "/u" is not taken as the unregister switch; the file given here does not
    // exist.
    ASSERT_TRUE(app.InitInstance({"/u", missing}));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    // The missing file is reported, and a new empty scene opens in its place.
    EXPECT_EQ(messages_, QStringList{missing + "\n\ncannot be opened."});
    EXPECT_TRUE(app.MainFrame()->document().GetPathName().empty());
    EXPECT_EQ(app.MainFrame()->document().GetCommandList().size(), 0u);
    // The start registered the project type for this program.
    QFile desktop(DataHome() + "/applications/skenvara.desktop");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        desktop.readAll().contains(DesktopExecLine(QCoreApplication::applicationFilePath()).toUtf8()));
}

TEST_F(BuilderAppTest, RelativeFileIsOpenedByItsAbsolutePath) {
    WriteFile(dir_.filePath("scene.vdq"));  // an empty file is an empty scene
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    CBuilderApp app(services_.services());
    const bool started = app.InitInstance({"--no-splash", "scene.vdq"});
    // The current folder is restored before any ASSERT can return early, so a failure does not
    // leave later tests working in the temporary folder.
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(QString::fromStdString(app.MainFrame()->document().GetPathName()), dir_.filePath("scene.vdq"));
}

TEST_F(BuilderAppTest, RunningBuilderOpensWhatALaterStartHandsOver) {
    WriteFile(dir_.filePath("handed.vdq"));
    CBuilderApp app(services_.services());
    ASSERT_TRUE(app.InitInstance({"--no-splash", "--no-start-dialogs"}));
    const QString socket = InstanceSocketPath();
    // The hand-over runs on another thread while qWaitFor keeps processing this thread's events,
    // where the builder created here receives it.
    auto sent = std::async(std::launch::async,
                           [&] { return HandOverToRunningBuilder(socket, dir_.filePath("handed.vdq")); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    EXPECT_EQ(sent.get(), HandOverResult::Done);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QString::fromStdString(app.MainFrame()->document().GetPathName()) ==
                   dir_.filePath("handed.vdq");
        },
        5000))
        << app.MainFrame()->document().GetPathName();
}

TEST_F(BuilderAppTest, HandOverIsBusyWhileADragRuns) {
    WriteFile(dir_.filePath("handed.vdq"));
    CBuilderApp app(services_.services());
    ASSERT_TRUE(app.InitInstance({"--no-splash", "--no-start-dialogs"}));
    const QString socket = InstanceSocketPath();
    auto hand_over = [&] {
        auto sent = std::async(std::launch::async,
                               [&] { return HandOverToRunningBuilder(socket, dir_.filePath("handed.vdq")); });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        return sent.get();
    };
    // The test owns the drag data; while the drag is open a hand-over is answered Busy, and after
    // EndDrag the same file is taken.
    std::unique_ptr<QMimeData> data(app.MainFrame()->SceneView()->BeginDrag(-1));
    EXPECT_EQ(hand_over(), HandOverResult::Busy);
    app.MainFrame()->SceneView()->EndDrag();
    EXPECT_EQ(hand_over(), HandOverResult::Done);
}

TEST_F(BuilderAppTest, ReuseWithNoRunningBuilderStartsNormally) {
    // Reuse is on but no builder is listening, so the start must fall back to opening its own
    // window.
    WriteProfileInt(settings(), "Settings", "Reuse", 1);
    CBuilderApp app(services_.services());
    EXPECT_TRUE(app.InitInstance({"--no-splash", "--no-start-dialogs"}));
    EXPECT_NE(app.MainFrame(), nullptr);
}

TEST_F(BuilderAppTest, SettingsFolderIsTheUsersAlone) {
    struct stat st {};
    const QString folder = QFileInfo(services().settings().path()).absolutePath();
    // lstat looks at the folder entry itself; 077 masks the group and other permission bits, which
    // must all be clear.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

}  // namespace
}  // namespace skenvara
