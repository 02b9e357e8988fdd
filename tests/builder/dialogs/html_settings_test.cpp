// The ShowHTML/HideHTML dialog in both modes and the presentation data dialog.
#include <gtest/gtest.h>
#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "builder/controls/file_dialog_ex.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/dialogs/pages/html_settings_dialog.h"
#include "builder/dialogs/pages/presentation_data_dialog.h"
#include "builder/profile/builder_profile.h"
#include "engine/base/engine_services.h"
#include "engine/commands/html_commands.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/sound_fixtures.h"

namespace skenvara {
namespace {

using test::Press;
using test::Retype;
using test::WhenShown;

// Answers questions with `answer` and records every message.
class AnsweringNotifier : public Notifier {
public:
    // Each text is recorded before the box is answered. Only a yes/no question gets `answer`;
    // every other box returns IDOK.
    int MessageBox(std::string_view text, MessageIcon, MessageButtons buttons) override {
        messages.emplace_back(text);
        return buttons == MessageButtons::YesNo ? answer : IDOK;
    }
    std::vector<std::string> messages;
    // IDNO by default, so a question declines unless a test sets another answer.
    int answer = IDNO;

private:
    // Built with this notifier, the member puts it into the engine services in force, so messages
    // the dialogs raise reach this object.
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

// Members are built in declaration order, so the folder exists before the services take their
// config file from it. editing_ comes after editor and puts it in force, so EditCommand opens the
// dialogs under test.
class HtmlDialogsTest : public ::testing::Test {
protected:
    BuilderServices& services() { return test_services_.services(); }
    BuilderSettings& settings() { return test_services_.settings(); }

    test::SoundFolder folder;
    TestServices test_services_{QString::fromStdString(folder.File("config"))};
    test::ScopedEnvironment env;
    AnsweringNotifier notifier;
    DialogCommandEditor editor{test_services_.services()};
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor)};
};

TEST_F(HtmlDialogsTest, HideModeShowsOnlyRestoreBackgroundInAShorterWindow) {
    CHideHtml hide;
    hide.restore_background = 0;
    CHtmlSettingsDlg d(CDisplayParam{}, hide);
    d.show();
    EXPECT_EQ(d.windowTitle(), "HideHTML");
    EXPECT_TRUE(d.restore_box()->isVisible());
    EXPECT_FALSE(d.restore_box()->isChecked());
    EXPECT_TRUE(d.ok_button()->isVisible());
    EXPECT_TRUE(d.cancel_button()->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{
             d.x_group(), d.y_group(), d.width_edit(), d.height_edit(), d.fullscreen_box(), d.file_radio(),
             d.url_radio(), d.file_edit(), d.browse_button(), d.url_edit()})
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    // The hide-mode window must be at least 300 pixels shorter than the full layout, unless its
    // minimum size hint is larger still.
    EXPECT_LE(d.height(), std::max(d.full_height() - 300, d.minimumSizeHint().height()));
    d.hide();

    // Through the editor the command takes the box.
    WhenShown<CHtmlSettingsDlg>([](CHtmlSettingsDlg* dialog) {
        Press(dialog->restore_box());
        dialog->accept();
    });
    // EditCommand returns IDOK and writes the ticked box back to the command as 1.
    EXPECT_EQ(editor.EditCommand(hide, nullptr), IDOK);
    EXPECT_EQ(hide.restore_background, 1);
}

TEST_F(HtmlDialogsTest, ShowModeNeedsTheChosenPageAndStoresItAfterItsKind) {
    CShowHtml show;
    show.is_url = 1;
    CHtmlSettingsDlg d(services(), show.display, show);
    d.show();
    EXPECT_EQ(d.windowTitle(), "ShowHTML");
    EXPECT_FALSE(d.restore_box()->isVisible());
    EXPECT_TRUE(d.url_radio()->isChecked());
    EXPECT_TRUE(d.url_edit()->isEnabled());
    EXPECT_FALSE(d.file_edit()->isEnabled());
    EXPECT_FALSE(d.browse_button()->isEnabled());
    // Centred on both axes, as a new ShowHTML is: the coordinate fields wait for "Absolute".
    EXPECT_FALSE(d.x_group()->field()->isEnabled());
    // With no page given, accept shows one message and leaves the dialog open.
    d.accept();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Please enter destination URL or HTML file location");
    d.hide();

    WhenShown<CHtmlSettingsDlg>([](CHtmlSettingsDlg* dialog) {
        Retype(dialog->url_edit(), "http://example.org/");
        // Absolute must be chosen before the x field takes input, as the check above showed.
        Press(dialog->x_group()->radio(kPosAbsolute));
        Retype(dialog->x_group()->field(), "12");
        Retype(dialog->width_edit(), "300");
        dialog->accept();
    });
    EXPECT_EQ(editor.EditCommand(show, nullptr), IDOK);
    EXPECT_EQ(show.name, "http://example.org/");
    EXPECT_EQ(show.display.start_x_mode, kPosAbsolute);
    EXPECT_EQ(show.display.start_x, 12);
    // end_x receives the width field; the height field was not touched and comes back as 480.
    EXPECT_EQ(show.display.end_x, 300);
    EXPECT_EQ(show.display.end_y, 480);

    // The file field is the page of an embedded file; it opens with the command's name.
    WhenShown<CHtmlSettingsDlg>([](CHtmlSettingsDlg* dialog) {
        // The reopened dialog holds the URL stored by the previous edit.
        EXPECT_EQ(dialog->url_edit()->text(), "http://example.org/");
        Press(dialog->file_radio());
        EXPECT_TRUE(dialog->browse_button()->isEnabled());
        Retype(dialog->file_edit(), "page.html");
        dialog->accept();
    });
    // Choosing the file kind stores is_url as 0 and puts the file field's text in name.
    EXPECT_EQ(editor.EditCommand(show, nullptr), IDOK);
    EXPECT_EQ(show.is_url, 0);
    EXPECT_EQ(show.name, "page.html");
}

TEST_F(HtmlDialogsTest, FullscreenAndPositionRules) {
    CShowHtml show;
    show.is_url = 1;
    show.name = "http://example.org/";
    CHtmlSettingsDlg d(services(), show.display, show);
    d.show();
    // Ticking fullscreen disables every position radio and field on both axes, and the size fields
    // too.
    Press(d.fullscreen_box());
    for (PositionGroup* axis : {d.x_group(), d.y_group()}) {
        for (int32_t mode = kPosLeftTop; mode <= kPosAbsolute; ++mode)
            EXPECT_FALSE(axis->radio(mode)->isEnabled());
        EXPECT_FALSE(axis->field()->isEnabled());
    }
    EXPECT_FALSE(d.width_edit()->isEnabled());
    Press(d.fullscreen_box());
    // Unticked, every field takes input again, the coordinates included.
    for (PositionGroup* axis : {d.x_group(), d.y_group()}) {
        for (int32_t mode = kPosLeftTop; mode <= kPosAbsolute; ++mode)
            EXPECT_TRUE(axis->radio(mode)->isEnabled());
        EXPECT_TRUE(axis->field()->isEnabled());
    }
    EXPECT_TRUE(d.height_edit()->isEnabled());
    Press(d.x_group()->radio(kPosCentre));
    // A centred axis has no coordinate, so its field goes disabled again.
    EXPECT_FALSE(d.x_group()->field()->isEnabled());
    Retype(d.height_edit(), "tall");
    // A height that is not an integer stops accept with one message and moves focus to the height
    // field so it can be corrected.
    d.accept();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Please enter an integer.");
    EXPECT_EQ(d.focusWidget(), d.height_edit());
    Retype(d.height_edit(), "200");
    d.accept();
    // The second press above unticked fullscreen, so 0 is stored along with the centred x and the
    // new height.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.display().start_x_mode, kPosCentre);
    EXPECT_EQ(d.display().end_y, 200);
    EXPECT_EQ(d.show_html().fullscreen, 0);
}

TEST_F(HtmlDialogsTest, AFailedBrowseKeepsThePreviousPage) {
    CShowHtml show;
    show.name = "old.html";
    show.data.assign(5, 'o');
    CHtmlSettingsDlg d(services(), show.display, show);
    d.show();
    const std::string page = folder.File("new.html");
    std::ofstream(page) << "<p>new</p>";
    // No page host yet: a message, and the page stays.
    d.LoadPageFile(QString::fromStdString(page));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(d.file_edit()->text(), "old.html");
    EXPECT_EQ(d.show_html().data.size(), 5u);

    // The stub fails for a missing path. Otherwise it takes the file's name and 3 bytes of data,
    // so a success shows as the data size changing from 5 to 3.
    services().load_html_file = ([](CShowHtml& loaded, const std::string& path) {
        if (!std::filesystem::exists(path)) return false;
        loaded.name = std::filesystem::path(path).filename().string();
        loaded.data.assign(3, 'n');
        return true;
    });
    // The stub refuses this path, and again name and data stay as they were.
    d.LoadPageFile(QString::fromStdString(folder.File("missing.html")));
    EXPECT_EQ(d.file_edit()->text(), "old.html");
    EXPECT_EQ(d.show_html().data.size(), 5u);
    QString title;
    // The file dialog's answer is queued before the click, because browse opens that dialog
    // modally.
    WhenShown<CFileDialogEx>([&](CFileDialogEx* files) {
        title = files->windowTitle();
        files->selectFile(QString::fromStdString(page));
        static_cast<QDialog*>(files)->accept();
    });
    QTest::mouseClick(d.browse_button(), Qt::LeftButton);
    EXPECT_EQ(title, "HTM/HTML/MHT File");
    EXPECT_EQ(d.file_edit()->text(), "new.html");
    EXPECT_EQ(d.show_html().data.size(), 3u);
    d.accept();
    // After accept, PageText gives the name from the file field.
    EXPECT_EQ(d.PageText(), "new.html");
}

TEST_F(HtmlDialogsTest, PresentationDataChecksTheNameAndAsksBeforeOverwriting) {
    CPresentationDataDlg html(settings(), kPresentationHtml);
    html.show();
    EXPECT_EQ(html.windowTitle(), "Set HTML presentation parameters");
    EXPECT_EQ(html.data_label()->text(), "URL (with or without http://)");
    EXPECT_FALSE(html.browse_button()->isVisible());

    CPresentationDataDlg d(settings(), kPresentationFlash);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Set flash presentation parameters");
    EXPECT_EQ(d.data_label()->text(), "Choose Flash file:");
    EXPECT_TRUE(d.browse_button()->isVisible());

    const std::string docs = folder.File("docs");
    std::filesystem::create_directories(docs);
    // DocPath points at the docs folder with a trailing slash. taken.vdq already exists there, so
    // the name "taken" clashes.
    WriteProfileString(settings(), "Settings", "DocPath", QString::fromStdString(docs + "/"));
    std::ofstream(docs + "/taken.vdq") << "x";
    // Each row gives the data and name typed, the answer to any question, whether Make must
    // accept, and the single message expected, or null for none. The rows show the checks in
    // order: missing data or name first, then a name with characters other than letters, digits
    // and '_', then the overwrite question, where yes accepts.
    const struct {
        const char* data;
        const char* name;
        int answer;
        bool accepted;
        const char* message;
    } rows[] = {
        {"", "my_saver1", IDNO, false, "You must enter all needed data"},
        {"movie.swf", "", IDNO, false, "You must enter all needed data"},
        {"movie.swf", "my-saver", IDNO, false,
         "Invalid file name, it can contain letters, numbers and '_' character."},
        {"movie.swf", "taken", IDNO, false,
         "There is already file under that name, do you want to overwrite it?"},
        {"movie.swf", "taken", IDYES, true,
         "There is already file under that name, do you want to overwrite it?"},
        {"movie.swf", "my_saver1", IDNO, true, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        notifier.messages.clear();
        notifier.answer = r.answer;
        // A fresh dialog per row, so no earlier result or text carries over.
        CPresentationDataDlg p(settings(), kPresentationFlash);
        p.show();
        Retype(p.data_edit(), r.data);
        Retype(p.name_edit(), r.name);
        // Make runs the checks; result() tells whether it accepted.
        QTest::mouseClick(p.make_button(), Qt::LeftButton);
        EXPECT_EQ(p.result() == QDialog::Accepted, r.accepted);
        if (r.message) {
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0], r.message);
        } else {
            EXPECT_TRUE(notifier.messages.empty());
        }
    }
    // Without being shown, accept builds ProjectPath from DocPath, the name and ".vdq", giving
    // docs + "/my_saver1.vdq".
    CPresentationDataDlg p(settings(), kPresentationFlash);
    p.name_edit()->setText("my_saver1");
    p.data_edit()->setText("m.swf");
    p.accept();
    EXPECT_EQ(p.ProjectPath(), docs + "/my_saver1.vdq");
}

}  // namespace
}  // namespace skenvara
