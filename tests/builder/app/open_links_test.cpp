// The links of the builder's windows (the upgrade warning's instructions, the About box's mail and home
// page, the Help menu's Contact Technical Support and Visit Program Homepage, Make's Go to folder) with the
// real opener: on a desktop where nothing opens them each one says so, as Help Topics does, with what to
// open by hand; where the opener works, nothing is said.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "builder/app/about_box.h"
#include "builder/controls/builder_string.h"
#include "builder/core/build_number.h"
#include "builder/core/scene_doc.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/frame/upgrade_warning_dlg.h"
#include "resources/string_ids.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

// The desktop the links meet.
enum class Opener {
    None,     // no xdg-open on PATH
    Failing,  // xdg-open finds no program for the target and gives up, as it does with exit status 3
    Working,  // xdg-open hands the target on and ends well
};

class OpenLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        services_.services().open_externally = {};  // the real opener
        saved_path_ = qgetenv("PATH");
        saved_browser_ = qgetenv("BROWSER");
        // The instructions page, where the build puts the help beside the program.
        const QDir program(QCoreApplication::applicationDirPath());
        page_ = program.filePath(QStringLiteral("Help/tutorials_upgrade.html"));
        if (!QFileInfo::exists(page_)) {
            ASSERT_TRUE(program.mkpath(QStringLiteral("Help")));
            QFile file(page_);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<p>");
            written_page_ = true;
        }
        ASSERT_TRUE(QDir().mkpath(bin()));
    }

    void TearDown() override {
        qputenv("PATH", saved_path_);
        if (saved_browser_.isNull())
            qunsetenv("BROWSER");
        else
            qputenv("BROWSER", saved_browser_);
        if (written_page_) QFile::remove(page_);
    }

    QString bin() const { return dir_.filePath(QStringLiteral("bin")); }
    QString log() const { return dir_.filePath(QStringLiteral("opened.log")); }

    // PATH holds only the opener (if any), which writes down what it was given and ends with `status`. A
    // browser named in $BROWSER lets the help page past the check for a browser, to the opener itself.
    void Use(Opener opener) {
        QFile::remove(bin() + QStringLiteral("/xdg-open"));
        QFile::remove(log());
        qputenv("PATH", bin().toUtf8());
        if (opener == Opener::None) {
            qunsetenv("BROWSER");
            return;
        }
        qputenv("BROWSER", "no-such-browser");
        QFile script(bin() + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                         .arg(log())
                         .arg(opener == Opener::Failing ? 3 : 0)
                         .toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QStringList Logged() const {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Whether every opener that was started has ended and been reaped.
    static bool OpenersEnded() {
        return !QCoreApplication::instance()->findChild<QObject*>(QStringLiteral("openerWatch"),
                                                                  Qt::FindDirectChildrenOnly);
    }

    BuilderServices& services() { return services_.services(); }

    TestServices services_;
    QTemporaryDir dir_;
    QByteArray saved_path_, saved_browser_;
    QString page_;
    bool written_page_ = false;
};

TEST_F(OpenLinksTest, EachLinkSaysWhatToOpenWhenNothingOpensIt) {
    const QString folder = dir_.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString home = BuilderString(strings::builder::kHomePageUrl);
    const QString no_browser = QStringLiteral(
        "No web browser is set up on this computer to show the page. Open it in a browser yourself:\n\n");
    const QString no_mail = QStringLiteral(
        "No mail program is set up on this computer to write the message. Write it yourself to "
        "support@velquorin.example with the subject:\n\nSkenvara Version 5.15 (build %1)");
    const QString no_file_manager = QStringLiteral(
        "No file manager is set up on this computer to show the folder. Open it yourself:\n\n");

    CSceneDoc doc;
    CMainFrame frame(services(), doc);
    CAboutBox about(services(), QStringLiteral("261214"));
    CUpgradeWarningDlg upgrade(services(), 0);
    CMakeFinishedDlg finished(services(), folder);
    const QString build = QString::fromStdString(BuildNumber());
    const struct {
        const char* link;
        std::function<void()> click;
        QString target;  // what the opener is given
        QString says;
    } cases[] = {
        {"upgrade warning's instructions", [&] { upgrade.instructions_button()->click(); }, page_,
         no_browser + page_},
        {"About's Compose New Mail Message", [&] { about.mail_button()->click(); },
         QStringLiteral(
             "mailto:support@velquorin.example?subject=Skenvara%20Version%205.15%20%28build%20261214%29"),
         no_mail.arg(QStringLiteral("261214"))},
        {"About's Open in New Browser Window", [&] { about.home_page_button()->click(); }, home,
         no_browser + home},
        {"Help's Contact Technical Support", [&] { frame.Action(frame_cmd::kSupport)->trigger(); },
         QStringLiteral("mailto:support@velquorin.example?subject=Skenvara%20Version%205.15%20%28build%20") +
             build + QStringLiteral("%29"),
         no_mail.arg(build)},
        {"Help's Visit Program Homepage", [&] { frame.Action(frame_cmd::kHomepage)->trigger(); }, home,
         no_browser + home},
        {"Make finished's Go to folder", [&] { finished.go_button()->click(); }, folder,
         no_file_manager + folder},
    };
    for (const Opener opener : {Opener::None, Opener::Failing, Opener::Working}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.link) + (opener == Opener::None      ? ", no opener"
                                                : opener == Opener::Failing ? ", a failing opener"
                                                                            : ", a working opener"));
            Use(opener);
            services_.messages.clear();
            c.click();
            if (opener == Opener::Working) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return OpenersEnded(); }, 10000));
                EXPECT_TRUE(services_.messages.empty()) << services_.messages.front().toStdString();
            } else {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !services_.messages.empty(); }, 10000));
                EXPECT_EQ(services_.messages, std::vector<QString>{c.says});
            }
            // The opener was given the target itself, as one argument.
            EXPECT_EQ(Logged(), opener == Opener::None ? QStringList() : QStringList{c.target});
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenersEnded(); }, 10000));
}

}  // namespace
}  // namespace skenvara
