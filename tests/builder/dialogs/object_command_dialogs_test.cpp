// The dialog of Show, Move and Hide with the Show and Move position dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <algorithm>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/controls/toggle_button.h"
#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/object_list.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/objects/image_object_dialog.h"
#include "builder/dialogs/objects/move_position_dialog.h"
#include "builder/dialogs/objects/object_command_dialog.h"
#include "builder/dialogs/objects/show_position_dialog.h"
#include "engine/base/engine_services.h"
#include "engine/commands/image_text.h"
#include "engine/commands/object_commands.h"
#include "engine/model/command_list.h"
#include "engine/painting/effect_table.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using test::ClickCancel;
using test::ClickOk;
using test::Press;
using test::Retype;
using test::WhenShown;

// A scene of texts "One", "Two", "Three" (and whatever the test appends), as the main frame gives it.
class ObjectDialogsTest : public ::testing::Test {
protected:
    // Appends the three texts as kind 1 objects; the scene owns them, and objects keeps the
    // pointers Append returns so tests can compare dialog targets with them. The editor's scene
    // appends to the same list, so an object made from a dialog lands at index 3 onward.
    void SetUp() override {
        for (const char* name : {"One", "Two", "Three"}) {
            auto text = std::make_unique<CImageText>();
            text->kind = 1;
            text->text = name;
            objects.push_back(static_cast<CImageText*>(scene.Append(std::move(text))));
        }
        editor.SetScene({&scene, [this](std::unique_ptr<CCommand> c) { scene.Append(std::move(c)); }});
    }
    // Each dialog gets the same list with the same append callback as the editor's, so a New image
    // made in a dialog is appended to scene.
    EditScene Scene() {
        return {&scene, [this](std::unique_ptr<CCommand> c) { scene.Append(std::move(c)); }};
    }

    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    TestServices test_services_;
    BuilderServices& services() { return test_services_.services(); }
    // Built after test_services_, whose services it takes, since members are built in declaration
    // order; editing_ then puts this editor into the engine services for as long as the fixture
    // lives, and, declared after the editor, is destroyed before it.
    DialogCommandEditor editor{test_services_.services()};
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor)};
    CCommandList scene;
    std::vector<CImageText*> objects;
};

// Row of the first selected index, or -1 when nothing is selected.
int SelectedRow(ObjectList* list) {
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// Hide offers the list, preview and comment only; Show adds Position and New image; neither shows
// Colours.
TEST_F(ObjectDialogsTest, HideShowsOnlyTheList) {
    CHide hide;
    CObjectCommandDlg d(services(), hide.param, hide, Scene());
    d.show();
    EXPECT_EQ(d.windowTitle(), "Hide");
    EXPECT_TRUE(d.object_list()->isVisible());
    EXPECT_TRUE(d.preview()->isVisible());
    EXPECT_TRUE(d.comment_button()->isVisible());
    EXPECT_FALSE(d.position_button()->isVisible());
    EXPECT_FALSE(d.colours_button()->isVisible());
    EXPECT_FALSE(d.new_image_button()->isVisible());
    EXPECT_EQ(d.object_list()->count(), 3);
    EXPECT_EQ(d.images_label()->toolTip(), "Deselect - Ctrl+click");

    CShow show;
    CObjectCommandDlg s(services(), show.param, show, Scene());
    s.show();
    EXPECT_TRUE(s.position_button()->isVisible());
    EXPECT_TRUE(s.new_image_button()->isVisible());
    EXPECT_FALSE(s.colours_button()->isVisible());
}

// The dialog starts on row 1, taken from the target; a Ctrl+click on that row leaves no row
// selected, changes the preview's picture, and Ok then stores a null target.
TEST_F(ObjectDialogsTest, CtrlClickClearsTheChoiceAndOkStoresNoTarget) {
    CShow show;
    show.param.target = objects[1];
    CObjectCommandDlg d(services(), show.param, show, Scene());
    d.show();
    ObjectList* list = d.object_list();
    ASSERT_EQ(SelectedRow(list), 1);
    const QImage with_picture = d.preview()->picture();
    const QPoint row = list->RowRect(1).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row);
    EXPECT_EQ(SelectedRow(list), -1);
    EXPECT_NE(d.preview()->picture(), with_picture);
    d.accept();
    EXPECT_EQ(d.param().target, nullptr);
}

// A Ctrl double-click leaves the dialog open with no result yet (0); a plain click and
// double-click on row 2 accept it with objects[2] as the target.
TEST_F(ObjectDialogsTest, DoubleClickPicksAndClosesUnlessCtrlIsHeld) {
    CShow show;
    CObjectCommandDlg d(services(), show.param, show, Scene());
    d.show();
    ObjectList* list = d.object_list();
    const QPoint row = list->RowRect(2).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.param().target, objects[2]);
}

// The first New image is cancelled, and the list, the scene and the selection (row 0) stay as they
// were; the second types Four as a text, which is appended as scene[3], listed and selected as row
// 3.
TEST_F(ObjectDialogsTest, NewImageAppendsTheObjectAndPicksIt) {
    CShow show;
    show.param.target = objects[0];
    CObjectCommandDlg d(services(), show.param, show, Scene());
    d.show();
    // Cancelled: nothing is added.
    WhenShown<CImageObjectDlg>([](CImageObjectDlg* image) { ClickCancel(image); });
    QTest::mouseClick(d.new_image_button(), Qt::LeftButton);
    EXPECT_EQ(scene.size(), 3u);
    EXPECT_EQ(d.object_list()->count(), 3);
    EXPECT_EQ(SelectedRow(d.object_list()), 0);

    WhenShown<CImageObjectDlg>([](CImageObjectDlg* image) {
        QTest::mouseClick(image->text_toggle(), Qt::LeftButton);
        QTest::keyClicks(image->text_edit(), "Four");
        ClickOk(image);
    });
    QTest::mouseClick(d.new_image_button(), Qt::LeftButton);
    ASSERT_EQ(scene.size(), 4u);
    EXPECT_EQ(static_cast<CImageText*>(scene[3])->text, "Four");
    ASSERT_EQ(d.object_list()->count(), 4);
    EXPECT_EQ(SelectedRow(d.object_list()), 3);
    EXPECT_EQ(d.object_list()->RowText(3), "Four");
    // The Show dialog cancelled afterwards: the new object stays in the scene, the Show as it was.
    d.reject();
    EXPECT_EQ(scene.size(), 4u);
}

// The Show is appended to the scene and entered by hand as a dependent of objects[0]; lists counts
// how often the Show appears among an object's dependents, so a count of 1 means it joined exactly
// once.
TEST_F(ObjectDialogsTest, EditedShowLeavesItsOldTargetAndJoinsTheNewOne) {
    auto* show = static_cast<CShow*>(scene.Append(std::make_unique<CShow>()));
    show->SetTarget(objects[0]);
    objects[0]->AddDependent(show);
    auto dependents = [](CImageText* o) { return o->GetDependents()->entries(); };
    auto lists = [&](CImageText* o) {
        const auto& e = dependents(o);
        return std::count(e.begin(), e.end(), show);
    };

    WhenShown<CObjectCommandDlg>([&](CObjectCommandDlg* d) {
        d->object_list()->SelectRow(2);
        ClickCancel(d);
    });
    // Cancelled after a new row was picked: Edit returns IDCANCEL, and both the target and the
    // dependents stay as they were.
    EXPECT_EQ(show->Edit(nullptr), IDCANCEL);
    EXPECT_EQ(show->GetTarget(), objects[0]);
    EXPECT_EQ(lists(objects[0]), 1);

    WhenShown<CObjectCommandDlg>([&](CObjectCommandDlg* d) {
        EXPECT_EQ(SelectedRow(d->object_list()), 0);
        d->object_list()->SelectRow(2);
        ClickOk(d);
    });
    // Ok on row 2 moves the Show: it leaves objects[0]'s dependents and joins objects[2]'s once,
    // while objects[1], never targeted, has none.
    EXPECT_EQ(show->Edit(nullptr), IDOK);
    EXPECT_EQ(show->GetTarget(), objects[2]);
    EXPECT_EQ(lists(objects[0]), 0);
    EXPECT_EQ(lists(objects[2]), 1);
    EXPECT_EQ(dependents(objects[1]).size(), 0u);

    // No target at all: it leaves its object and joins none.
    WhenShown<CObjectCommandDlg>([&](CObjectCommandDlg* d) {
        d->object_list()->clearSelection();
        ClickOk(d);
    });
    EXPECT_EQ(show->Edit(nullptr), IDOK);
    EXPECT_EQ(show->GetTarget(), nullptr);
    EXPECT_EQ(lists(objects[2]), 0);
}

// Move's Position opens the Move position dialog, whose absolute end x of 300 is stored; Show's
// opens the Show position dialog, and because that dialog is cancelled, the effect chosen there
// (index 5) is dropped and stays 0.
TEST_F(ObjectDialogsTest, PositionOpensTheDialogOfTheCommand) {
    CMove move;
    CObjectCommandDlg d(services(), move.param, move, Scene());
    d.show();
    WhenShown<CMovePositionDlg>([](CMovePositionDlg* p) {
        EXPECT_EQ(p->windowTitle(), "Move - Position");
        Press(p->group(CMovePositionDlg::kEndX)->radio(kPosAbsolute));
        Retype(p->group(CMovePositionDlg::kEndX)->field(), "300");
        ClickOk(p);
    });
    QTest::mouseClick(d.position_button(), Qt::LeftButton);
    EXPECT_EQ(d.param().display.end_x, 300);

    CShow show;
    CObjectCommandDlg s(services(), show.param, show, Scene());
    s.show();
    s.object_list()->SelectRow(0);
    WhenShown<CShowPositionDlg>([](CShowPositionDlg* p) {
        // The chosen object is a text: the letter controls are offered.
        EXPECT_TRUE(p->letter_box()->isVisible());
        p->effect_list()->setCurrentIndex(5);
        ClickCancel(p);
    });
    QTest::mouseClick(s.position_button(), Qt::LeftButton);
    EXPECT_EQ(s.param().display.effect, 0);
}

// Effect index 2 takes no placement: it disables the x and y groups, the letter box and restore,
// and unchecks restore; going back to index 0 enables them and checks restore again.
TEST_F(ObjectDialogsTest, ShowPositionTileAndStretchTakeNoPlacement) {
    CShow show;
    CShowPositionDlg d(show.param.display, show, true);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Show - Position");
    EXPECT_EQ(d.effect_list()->count(), kEffectCount);
    EXPECT_TRUE(d.restore_box()->isChecked());
    d.effect_list()->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted by hand to run the dialog's handler.
    emit d.effect_list()->activated(2);
    EXPECT_FALSE(d.x_group()->isEnabled());
    EXPECT_FALSE(d.y_group()->isEnabled());
    EXPECT_FALSE(d.letter_box()->isEnabled());
    EXPECT_FALSE(d.restore_box()->isEnabled());
    EXPECT_FALSE(d.restore_box()->isChecked());
    d.effect_list()->setCurrentIndex(0);
    emit d.effect_list()->activated(0);
    EXPECT_TRUE(d.x_group()->isEnabled());
    EXPECT_TRUE(d.restore_box()->isChecked());
    d.accept();
    // After the return to index 0 and Ok, both restore_after_hide and keep_background are stored
    // as 1.
    EXPECT_EQ(d.display().restore_after_hide, 1);
    EXPECT_EQ(d.display().keep_background, 1);

    // Opened on Stretch, the flags are cleared at once.
    CDisplayParam stretched;
    stretched.effect = 2;
    CShowPositionDlg s(stretched, show, false);
    s.accept();
    EXPECT_EQ(s.display().restore_after_hide, 0);
    EXPECT_EQ(s.display().keep_background, 0);
}

// The letter controls are hidden when the last argument is false and shown when it is true, with
// the speed field enabled only once letter by letter is checked.
TEST_F(ObjectDialogsTest, ShowPositionLetterControlsOnlyForTexts) {
    CShow show;
    CShowPositionDlg image(show.param.display, show, false);
    image.show();
    EXPECT_FALSE(image.letter_box()->isVisible());
    EXPECT_FALSE(image.letter_speed_field()->isVisible());

    CShowPositionDlg text(show.param.display, show, true);
    text.show();
    EXPECT_TRUE(text.letter_box()->isVisible());
    EXPECT_FALSE(text.letter_speed_field()->isEnabled());
    Press(text.letter_box());
    EXPECT_TRUE(text.letter_speed_field()->isEnabled());
    // The arrows stop at 2000 and at 0.
    ArrowField* speed = text.letter_speed_field();
    Retype(speed->edit(), "1995");
    speed->Step(true);
    EXPECT_EQ(speed->edit()->text(), "2000");
    speed->Step(true);
    EXPECT_EQ(speed->edit()->text(), "2000");
    Retype(speed->edit(), "5");
    speed->Step(false);
    EXPECT_EQ(speed->edit()->text(), "0");
    // From 0 one step up gives 10, so each arrow step is 10: 1995 rises to the 2000 cap, and 5
    // falls to 0 rather than -5.
    speed->Step(true);
    EXPECT_EQ(speed->edit()->text(), "10");
    text.accept();
    EXPECT_EQ(text.display().letter_by_letter, 1);
    EXPECT_EQ(text.display().letter_speed, 10);
}

// The initial x mode is not absolute, so the out-of-range 99999 is never checked and Ok succeeds;
// once absolute is pressed, the field is enabled and Ok refuses the value with the range message
// until -40 is typed.
TEST_F(ObjectDialogsTest, ShowPositionChecksACoordinateOnlyWhileAbsolute) {
    CShow show;
    show.param.display.start_x = 99999;  // out of range, but Center does not use it
    CShowPositionDlg d(show.param.display, show, false);
    d.show();
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    CShowPositionDlg a(show.param.display, show, false);
    a.show();
    Press(a.x_group()->radio(kPosAbsolute));
    EXPECT_TRUE(a.x_group()->field()->isEnabled());
    a.accept();
    EXPECT_NE(a.result(), QDialog::Accepted);
    ASSERT_FALSE(notifier.messages.empty());
    EXPECT_EQ(notifier.messages.back(), "Please enter an integer between -5000 and 5000.");
    Retype(a.x_group()->field(), "-40");
    a.accept();
    EXPECT_EQ(a.display().start_x, -40);
    EXPECT_EQ(a.display().start_x_mode, kPosAbsolute);
}

// Each case sets all four coordinates absolute and gives a step; on Ok the step's sign is turned,
// when needed, to point from start to end along the main axis only, and equal ends keep it.
// Example: on the x axis from 100 to 10, step 5 is stored as -5 with one turn counted; from 10 to
// 100, step 5 stays 5 with no turn. The effect 7 passed in comes back as 0.
TEST_F(ObjectDialogsTest, MoveOkTurnsTheStepTowardTheEndAlongTheMainAxis) {
    struct Case {
        const char* why;
        bool x_axis;
        int sx, ex, sy, ey, step;
        int expected;
    };
    const Case cases[] = {
        {"right to left with a positive step", true, 100, 10, 0, 0, 5, -5},
        {"left to right with a negative step", true, 10, 100, 0, 0, -5, 5},
        {"equal ends keep the step", true, 50, 50, 0, 0, -5, -5},
        {"already toward the end", true, 10, 100, 0, 0, 5, 5},
        {"upward with a positive step", false, 0, 0, 400, 20, 3, -3},
        {"downward with a negative step", false, 0, 0, 20, 400, -3, 3},
        {"downward with a positive step", false, 0, 0, 20, 400, 3, 3},
        {"vertical: x's ends do not matter", false, 100, 10, 20, 400, 3, 3},
        {"horizontal: y's ends do not matter", true, 10, 100, 400, 20, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CMove move;
        CDisplayParam p;
        p.start_x_mode = p.start_y_mode = p.end_x_mode = p.end_y_mode = kPosAbsolute;
        // step_x carries the step for either axis; main_axis 1 means x and 0 means y.
        p.start_x = c.sx, p.end_x = c.ex, p.start_y = c.sy, p.end_y = c.ey, p.step_x = c.step;
        p.main_axis = c.x_axis ? 1 : 0;
        p.effect = 7;
        CMovePositionDlg d(p, move);
        d.show();
        EXPECT_TRUE((c.x_axis ? d.x_axis_radio() : d.y_axis_radio())->isChecked());
        d.accept();
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.display().step_x, c.expected);
        // One turn is counted exactly when the sign changed.
        EXPECT_EQ(d.turn_count(), c.expected != c.step ? 1 : 0);
        EXPECT_EQ(d.display().main_axis, c.x_axis ? 1 : 0);
        EXPECT_EQ(d.display().effect, 0);
    }
}

// Start x is checked on Ok although its field is disabled, so 6000 is refused. Arrow stops, worked
// through: speed 99950 steps up to its 100000 cap and 50 steps down to 0, step 5000 stays at 5000,
// and a typed speed of 100001 is refused on Ok.
TEST_F(ObjectDialogsTest, MoveChecksEveryFieldAndItsArrowsStop) {
    CMove move;
    CMovePositionDlg d(move.param.display, move);
    d.show();
    // Left and Right: the fields are disabled but still checked.
    EXPECT_FALSE(d.group(CMovePositionDlg::kStartX)->field()->isEnabled());
    d.group(CMovePositionDlg::kStartX)->field()->setText("6000");
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(notifier.messages.back(), "Please enter an integer between -5000 and 5000.");
    d.group(CMovePositionDlg::kStartX)->field()->setText("0");

    ArrowField* speed = d.speed_field();
    Retype(speed->edit(), "99950");
    speed->Step(true);
    EXPECT_EQ(speed->edit()->text(), "100000");
    Retype(speed->edit(), "50");
    speed->Step(false);
    EXPECT_EQ(speed->edit()->text(), "0");
    Retype(d.step_field()->edit(), "5000");
    d.step_field()->Step(true);
    EXPECT_EQ(d.step_field()->edit()->text(), "5000");
    Retype(speed->edit(), "100001");
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(notifier.messages.back(), "Please enter an integer between 0 and 100000.");
    Retype(speed->edit(), "100");
    // With speed 100 and the y axis pressed, Ok succeeds and stores main_axis 0.
    Press(d.y_axis_radio());
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.display().move_speed, 100);
    EXPECT_EQ(d.display().main_axis, 0);
}

}  // namespace
}  // namespace skenvara
