// Every window of the three programs on a private Xvfb, at the scale the test runs with (QT_SCALE_FACTOR):
// each is shown, grabbed into a PNG in the build folder, and must lie inside the screen's free area,
// unsquashed, with every text in it whole and no two of its controls (or menu items) on one access key.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "builder/app/about_box.h"
#include "builder/controls/window_fit.h"
#include "builder/core/scene_doc.h"
#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/description_dialog.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/dialogs/media/play_settings_dialog.h"
#include "builder/dialogs/objects/line_position_dialog.h"
#include "builder/dialogs/objects/move_position_dialog.h"
#include "builder/dialogs/objects/show_position_dialog.h"
#include "builder/dialogs/pages/presentation_data_dialog.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_dlg.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/frame/make_progress_dlg.h"
#include "builder/frame/start_dlg.h"
#include "builder/frame/upgrade_warning_dlg.h"
#include "builder/options/options_dlg.h"
#include "builder/publish/ftp_upload_dlg.h"
#include "builder/wizard/pages/folder_limit_dlg.h"
#include "builder/wizard/pages/insert_sequence_dlgs.h"
#include "builder/wizard/pages/loading_dlg.h"
#include "builder/wizard/pages/preview_sequence_dlg.h"
#include "builder/wizard/pages/wizard_step1_dlg.h"
#include "builder/wizard/pages/wizard_step2a_dlg.h"
#include "builder/wizard/pages/wizard_step2b_dlg.h"
#include "builder/wizard/pages/wizard_step2c_dlg.h"
#include "builder/wizard/pages/wizard_step3_dlg.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/model/command_list.h"
#include "engine/scene/command_registry.h"
#include "installer/installer_window.h"
#include "runtime/app/qt_profile_store.h"
#include "runtime/app/runtime_app.h"
#include "runtime/app/saver_settings_dlg.h"
#include "tests/builder/wizard/wizard_objects.h"
#include "tests/builder/wizard/wizard_test_host.h"
#include "tests/support/access_keys.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/text_fit.h"

namespace skenvara::test {
namespace {

// SKENVARA_SHOT_DIR followed by "/x" and the scale factor, or "1" when the variable is unset. For
// example, QT_SCALE_FACTOR=1.5 gives ".../x1.5", so runs at different scales keep separate
// pictures.
QString ShotFolder() {
    return QStringLiteral(SKENVARA_SHOT_DIR "/x") +
           qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
}

// Shows `window`, saves its picture as NAME.png and checks its place, its texts and its access keys.
void Shoot(QWidget* window, const QString& name) {
    // A window that is already visible, such as a modal dialog shown by its own exec, is not shown
    // a second time.
    if (!window->isVisible()) window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
    // Lets pending layout and paint events run, so the grab and the checks see the finished
    // window.
    QApplication::processEvents();
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    QDir().mkpath(ShotFolder());
    EXPECT_TRUE(shot.save(ShotFolder() + '/' + name + ".png", "PNG")) << name.toStdString();
    // Each checker returns one line per fault. The three lists are joined, and an empty result
    // means the window passes.
    const QStringList faults =
        PlacementFaults(window) + TextsThatDoNotFit(window) + ClashingAccessKeys(window);
    EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
}

// Runs `open`, which shows a modal dialog and returns when it closes: the dialog is shot, then cancelled.
void ShootModal(const QString& name, const std::function<void()>& open) {
    // `open` blocks in the modal dialog's event loop, so the 20 ms timer fires inside that loop.
    // It finds the active modal widget, shoots it, then rejects or closes it, which lets `open`
    // return. `seen` records whether a modal was ever caught.
    bool seen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The modal may not exist yet, or may be registered but not yet shown. In either case the
        // timer waits for its next tick.
        if (!modal || !modal->isVisible()) return;
        // Stopped before Shoot, because Shoot waits and processes events, and a tick during that
        // time would shoot the same dialog again.
        timer.stop();
        seen = true;
        Shoot(modal, name);
        // reject() ends a QDialog's exec. Other modal widgets are simply closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer.start(20);
    open();
    EXPECT_TRUE(seen) << name.toStdString() << " never showed";
}

// A window of a table: its name (the picture's) and how it is made.
struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Each window is made, shot and destroyed within one pass, so no two windows of a table are on
// screen at once.
void ShootAll(std::initializer_list<WindowCase> cases) {
    for (const WindowCase& c : cases) {
        const std::unique_ptr<QWidget> window = c.make();
        Shoot(window.get(), QString::fromLatin1(c.name));
    }
}

class WindowFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The checks need the X11 platform of the private Xvfb. On any other platform the test
        // stops at once.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the private Xvfb";
    }
};

// The builder's windows as the program has them: fitted to the screen, with settings of a first start.
class BuilderWindowFitTest : public WindowFitTest {
protected:
    BuilderServices& services() { return services_.services(); }
    BuilderSettings& settings() { return services_.settings(); }

    TestServices services_;
    ScreenFit fit_;
};

// The screen saver's settings dialog, its password notice and the installer window.
TEST_F(WindowFitTest, SaverAndInstallerWindows) {
    QTemporaryDir folder;
    // The temporary folder holds the saver's ini file and, below, the installer's target path.
    // Both vanish with the test.
    QtProfileStore profile(folder.path() + "/Aurora.ini");
    SaverSettingsContext context;
    context.profile = &profile;
    context.profile_file = profile.path().toStdString();
    context.saver_name = "Aurora";
    context.update_interval = 60;
    {
        CSaverSettingsDlg dialog(context);
        Shoot(&dialog, QStringLiteral("saver_settings"));
    }
    {
        const std::unique_ptr<QMessageBox> notice = MakePasswordNotice("Aurora");
        Shoot(notice.get(), QStringLiteral("saver_password_notice"));
    }
    {
        InstallerWindow window((folder.path() + "/Aurora.run").toStdString());
        Shoot(&window, QStringLiteral("installer"));
        // Remove is clicked and its result text must be non-empty, so the window is also shot in
        // the state after a removal.
        QTest::mouseClick(window.remove_button(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(window.result_label()->text().isEmpty());
        Shoot(&window, QStringLiteral("installer_after_remove"));
    }
}

// The main window where a first start puts it, and the windows it opens.
TEST_F(BuilderWindowFitTest, BuilderWindows) {
    CSceneDoc doc;
    ShootAll({
        {"main_window", [&] { return std::make_unique<CMainFrame>(services(), doc); }},
        {"start", [&] { return std::make_unique<CStartDlg>(settings()); }},
        {"options", [&] { return std::make_unique<COptionsDlg>(services(), CBuilderOptions{}); }},
        {"make",
         [&] {
             // The make dialog gets its file name and folder and runs OnInitDialog before it is
             // returned, so the picture shows a filled-in dialog.
             auto dialog = std::make_unique<CMakeDlg>(services());
             dialog->SetFileName(QStringLiteral("Aurora"));
             dialog->SetFolder(QDir::tempPath());
             dialog->OnInitDialog();
             return dialog;
         }},
        {"make_finished",
         [&] { return std::make_unique<CMakeFinishedDlg>(services(), QDir::tempPath() + "/Aurora"); }},
        {"make_progress", [&] { return std::make_unique<CMakeProgressDlg>(); }},
        {"ftp_upload",
         [&] {
             return std::make_unique<CFtpUploadDlg>(
                 services(), std::vector<std::string>{"/tmp/Aurora.scr", "/tmp/Aurora.run"});
         }},
        {"upgrade_warning", [&] { return std::make_unique<CUpgradeWarningDlg>(services(), 0); }},
        {"about", [&] { return std::make_unique<CAboutBox>(services(), QStringLiteral("1")); }},
    });
}

// The dialog of every command type, as the scene list opens it.
TEST_F(BuilderWindowFitTest, CommandDialogs) {
    // One modal dialog per command code from kCmdImageText to kCmdHideHtml inclusive. Each picture
    // is named with a two-digit code; for example, code 7 gives "command_07".
    CCommandList scene;
    DialogCommandEditor editor(services());
    // The callback takes any command the editor hands back and discards it, so the scene stays
    // empty.
    editor.SetScene(EditScene{&scene, [](std::unique_ptr<CCommand>) {}});
    for (int code = kCmdImageText; code <= kCmdHideHtml; ++code) {
        std::unique_ptr<CCommand> command = MakeCommand(code);
        // A code in the range with no command maker stops the test here, rather than crashing on a
        // null command.
        ASSERT_TRUE(command) << code;
        ShootModal(QStringLiteral("command_%1").arg(code, 2, 10, QLatin1Char('0')),
                   [&] { editor.EditCommand(*command, nullptr); });
    }
}

// The dialogs that command dialogs open.
TEST_F(BuilderWindowFitTest, CommandSubDialogs) {
    CShow show;
    CMove move;
    CLine line;
    CPlay play;
    CCls cls;
    ShootAll({
        {"show_position",
         [&] { return std::make_unique<CShowPositionDlg>(show.param.display, show, false); }},
        {"show_position_text",
         [&] { return std::make_unique<CShowPositionDlg>(show.param.display, show, true); }},
        {"move_position", [&] { return std::make_unique<CMovePositionDlg>(move.param.display, move); }},
        {"line_position", [&] { return std::make_unique<CLinePositionDlg>(line.display, line); }},
        {"colours", [&] { return std::make_unique<CColoursDlg>(services(), show.param.colour, show); }},
        {"colours_cls", [&] { return std::make_unique<CColoursDlg>(services(), cls.param, cls); }},
        {"description", [&] { return std::make_unique<CDescriptionDlg>(cls.label, cls); }},
        {"font_colour", [&] { return std::make_unique<FontColourDialog>(services(), FontChoice{}); }},
        {"play_settings_sound",
         [&] { return std::make_unique<CPlaySettingsDlg>(play.param.wait, play, kMediaWave, Size{}); }},
        {"play_settings_video",
         [&] { return std::make_unique<CPlaySettingsDlg>(play.param.wait, play, kMediaAvi, Size{}); }},
        {"play_settings_flash",
         [&] {
             return std::make_unique<CPlaySettingsDlg>(play.param.wait, play, kMediaFlash, Size{320, 240});
         }},
        {"presentation_data_flash", [&] { return std::make_unique<CPresentationDataDlg>(settings(), 0); }},
        {"presentation_data_html", [&] { return std::make_unique<CPresentationDataDlg>(settings(), 1); }},
    });
}

TEST_F(BuilderWindowFitTest, WizardPages) {
    RecordingHost host;
    WizardMakeSettings settings;
    // All three kinds of object are switched on, so every step page shows its controls for images,
    // media and texts.
    settings.UseImages = settings.UseMedia = settings.UseTexts = 1;
    WizardSequenceList sequences;
    ShootAll({
        {"wizard_step1", [&] { return std::make_unique<CWizardStep1Dlg>(services(), settings); }},
        {"wizard_step2a", [&] { return std::make_unique<CWizardStep2ADlg>(services(), settings); }},
        {"wizard_step2b", [&] { return std::make_unique<CWizardStep2BDlg>(services(), settings); }},
        {"wizard_step2c", [&] { return std::make_unique<CWizardStep2CDlg>(services(), settings); }},
    });
    // Step 3 with nothing loaded (its empty page) and with one object of each kind (a page for each), each
    // page of its sheet in front, and the dialogs its pages open.
    for (const bool loaded : {false, true}) {
        // The pass with loaded true runs second, so one image, one media and one text are added
        // once and stay in the settings for the rest of the test.
        if (loaded) {
            settings.ImageObjects.push_back(WizardImage("a.jpg"));
            settings.MediaObjects.push_back(WizardMedia("a.avi", kMediaAvi));
            settings.TextObjects.push_back(WizardText("one"));
        }
        CWizardStep3Dlg page(services(), host, settings, sequences);
        const QString name = loaded ? QStringLiteral("wizard_step3_loaded") : QStringLiteral("wizard_step3");
        // Each page of the sheet is brought to the front and shot separately, as
        // "wizard_step3_page0", "wizard_step3_page1" and so on.
        for (int i = 0; i < page.sheet()->count(); ++i) {
            page.sheet()->setCurrentIndex(i);
            Shoot(&page, name + QStringLiteral("_page%1").arg(i));
        }
    }
    ShootAll({
        {"insert_image_sequences",
         [&] {
             return std::make_unique<CInsertImageSequenceDlg>(services(), settings.ImageObjects,
                                                              CWizardSequence(kSequenceImage));
         }},
        {"insert_text_sequences",
         [&] {
             return std::make_unique<CInsertTextSequenceDlg>(services(), settings.TextObjects,
                                                             CWizardSequence(kSequenceText));
         }},
        {"insert_media_sequences",
         [&] {
             return std::make_unique<CInsertMediaSequenceDlg>(services(), settings.MediaObjects,
                                                              CWizardSequence(kSequenceMedia));
         }},
        {"preview_sequence",
         [&] {
             // Indexing [0] relies on the loaded pass above having added one text and one media.
             return std::make_unique<CPreviewSequenceDlg>(services(), settings.TextObjects[0].get(),
                                                          settings.MediaObjects[0].get());
         }},
        {"folder_limit", [&] { return std::make_unique<CFolderLimitDlg>(40, 55); }},
        {"loading", [&] { return std::make_unique<CLoadingDlg>(); }},
    });
}

}  // namespace
}  // namespace skenvara::test
