// The main window's presentation commands on the offscreen platform, through the builder's wizard host:
// the data dialog answered, the scene replaced, saved and made into real files with the carried
// programs; and the user's own scene kept when the question before New is cancelled.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "builder/app/frame_wizard_host.h"
#include "builder/core/scene_doc.h"
#include "builder/dialogs/pages/presentation_data_dialog.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_driver.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/frame/scene_view.h"
#include "builder/profile/builder_profile.h"
#include "engine/commands/html_commands.h"
#include "tests/builder/app/wizard_host_fixture.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {
namespace {

class PresentationTest : public WizardHostTest {
protected:
    void SetUp() override {
        WizardHostTest::SetUp();
        docs = Path("docs");
        ASSERT_TRUE(QDir().mkpath(docs));
        WriteProfileString(settings(), "Settings", "DocPath", docs);
        // As the program wires it.
        QObject::connect(frame.get(), &CMainFrame::presentationRequested, frame.get(),
                         [this](bool html) { made = MakePresentationScr(services(), *frame, html); });
        frame->UpdateCommandUI();
    }
    // The user's own scene: two unsaved commands.
    void OpenUsersScene() {
        frame->AddCommand(Make(kCmdComment));
        frame->AddCommand(Make(kCmdWait));
        ASSERT_TRUE(doc->IsModified());
    }
    static void AnswerData(const QString& data, const QString& name) {
        WhenShown<CPresentationDataDlg>([data, name](CPresentationDataDlg* dlg) {
            dlg->data_edit()->setText(data);
            dlg->name_edit()->setText(name);
            QTest::mouseClick(dlg->make_button(), Qt::LeftButton);
        });
    }
    QStringList Made() const { return QDir(docs).entryList(QDir::Files, QDir::Name); }

    QString docs;
    int made = -1;
};

TEST_F(PresentationTest, HtmlPresentationMakesTheProjectAndTheScreenSaverBesideIt) {
    QAction* command = frame->Action(frame_cmd::kMakeHtmlPresentation);
    ASSERT_TRUE(command->isEnabled());
    EXPECT_TRUE(frame->Action(frame_cmd::kMakeFlashPresentation)->isEnabled());
    OpenUsersScene();
    AnswerData("https://example.com/show.html", "Show_1");
    command->trigger();

    EXPECT_EQ(made, 1);
    EXPECT_EQ(Made(), QStringList({"Show_1.run", "Show_1.scr", "Show_1.vdq"}));
    const QString project = docs + "/Show_1.vdq";
    // The project holds one full-screen page by its address, and the screen saver file carries it.
    CSceneDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(project.toStdString()));
    ASSERT_EQ(saved.GetCommandList().size(), 1u);
    const auto* page = dynamic_cast<const CShowHtml*>(saved.GetCommandList().at(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name, "https://example.com/show.html");
    EXPECT_EQ(page->is_url, 1);
    EXPECT_EQ(page->fullscreen, 1);
    const auto scr = ReadBytes(docs + "/Show_1.scr");
    const auto scene = ReadBytes(project);
    ASSERT_FALSE(scene.empty());
    EXPECT_NE(std::search(scr.begin(), scr.end(), scene.begin(), scene.end()), scr.end());

    EXPECT_EQ(frame->recent_files().value(0), QFileInfo(project).absoluteFilePath());
    EXPECT_EQ(finished, std::vector<QString>({docs}));
    // Once made, the editor starts afresh: the presentation is not left open for editing by mistake.
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_EQ(doc->GetCommandList().size(), 0u);
}

TEST_F(PresentationTest, ARefusedNewKeepsTheUsersSceneAndMakesNothing) {
    OpenUsersScene();
    // "Save changes?" answered Cancel.
    answers = {IDCANCEL};
    AnswerData("https://example.com/show.html", "Show_2");
    frame->Action(frame_cmd::kMakeHtmlPresentation)->trigger();

    EXPECT_EQ(made, 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(doc->GetCommandList().size(), 2u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Made().isEmpty());
    EXPECT_TRUE(finished.empty());
}

}  // namespace
}  // namespace skenvara::test
