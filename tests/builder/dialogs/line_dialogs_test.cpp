// The Line dialog and the Line position dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/objects/line_dialog.h"
#include "builder/dialogs/objects/line_position_dialog.h"
#include "engine/base/engine_services.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using test::ClickCancel;
using test::ClickOk;
using test::Retype;
using test::WhenShown;
using Axis = CLinePositionDlg::Axis;
// kAxes names the four coordinate groups of the Line position dialog, so a test can repeat a check
// for every coordinate with one loop.
constexpr Axis kAxes[] = {CLinePositionDlg::kStartX, CLinePositionDlg::kStartY, CLinePositionDlg::kEndX,
                          CLinePositionDlg::kEndY};

// Each test gets its own services, a recording notifier and a fresh CLine. The command editor is
// built on those services and stays installed in the engine services for as long as the fixture
// lives.
class LineDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts with all four coordinates random: with this mode the dialog disables
        // each coordinate field and checks the Random radio.
        line.display.start_x_mode = line.display.start_y_mode = kPosRandom;
        line.display.end_x_mode = line.display.end_y_mode = kPosRandom;
    }
    // Drops any colour chooser a test installed, so the stub cannot be used after that test ends.
    void TearDown() override { services().choose_colour = {}; }
    TestServices test_services_;
    BuilderServices& services() { return test_services_.services(); }
    DialogCommandEditor editor{test_services_.services()};
    // Members are built in declaration order and destroyed in reverse, so the editor exists before
    // editing_ installs it and is still alive when editing_ goes.
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor)};
    test::RecordingNotifier notifier;
    CLine line;
};

// Both dialogs are built without being shown; a new line opens on the first width row with the
// Solid style enabled.
TEST_F(LineDialogsTest, NewLineOpensSolidWithOnePixelAndRandomPositions) {
    CLineDlg d(services(), line);
    EXPECT_EQ(d.windowTitle(), "Line");
    EXPECT_EQ(d.style_list()->currentText(), "Solid");
    EXPECT_EQ(d.width_list()->currentIndex(), 0);
    EXPECT_TRUE(d.style_list()->isEnabled());
    CLinePositionDlg p(line.display, line);
    EXPECT_EQ(p.windowTitle(), "Line - Position");
    // With the random mode from SetUp, every coordinate field is disabled and its Random radio is
    // checked.
    for (Axis a : kAxes) {
        EXPECT_FALSE(p.group(a)->field()->isEnabled());
        EXPECT_TRUE(p.group(a)->radio(kPosRandom)->isChecked());
    }
}

// Width rows from index 2 up disable the style list but keep its choice. The width stored is the
// row index plus one: row 2 stores width 3.
TEST_F(LineDialogsTest, WideRowDisablesStyleButKeepsIt) {
    line.pen_style = kPenDot;
    // The handler is queued before line.Edit below opens the dialog, and it drives that dialog
    // through to OK.
    WhenShown<CLineDlg>([](CLineDlg* d) {
        d->width_list()->setCurrentIndex(2);
        EXPECT_FALSE(d->style_list()->isEnabled());
        EXPECT_EQ(d->style_list()->currentIndex(), kPenDot);
        d->width_list()->setCurrentIndex(0);
        EXPECT_TRUE(d->style_list()->isEnabled());
        // The style is changed while the list is enabled, then a wide row is chosen again: OK
        // stores the changed style even though the list is disabled.
        d->style_list()->setCurrentIndex(kPenDashDot);
        d->width_list()->setCurrentIndex(2);
        ClickOk(d);
    });
    EXPECT_EQ(line.Edit(nullptr), IDOK);
    EXPECT_EQ(line.width, 3);
    EXPECT_EQ(line.pen_style, kPenDashDot);

    // On reopening, width 3 selects row 2 again. Cancel after picking row 4 leaves the stored
    // width at 3.
    WhenShown<CLineDlg>([](CLineDlg* d) {
        EXPECT_EQ(d->width_list()->currentIndex(), 2);
        d->width_list()->setCurrentIndex(4);
        ClickCancel(d);
    });
    EXPECT_EQ(line.Edit(nullptr), IDCANCEL);
    EXPECT_EQ(line.width, 3);
}

// The colour chooser is stubbed to return red. The colours sub-dialog takes that colour, and each
// width row is then drawn in red with a thickness of row + 1 pixels.
TEST_F(LineDialogsTest, WidthRowsAreDrawnInTheChosenColourAndWidth) {
    CLineDlg d(services(), line);
    d.show();
    services().choose_colour =
        ([](ColorRef, QWidget*) -> std::optional<ColorRef> { return MakeRgb(255, 0, 0); });
    WhenShown<CColoursDlg>([](CColoursDlg* c) {
        EXPECT_EQ(c->windowTitle(), "Line - Colours");
        QTest::mouseClick(c->colour_button(), Qt::LeftButton);
        ClickOk(c);
    });
    // Clicking the colour button opens the CColoursDlg, which the handler above accepts.
    // Afterwards OK is again the default button.
    QTest::mouseClick(d.colour_button(), Qt::LeftButton);
    EXPECT_EQ(d.line().colour.colour, MakeRgb(255, 0, 0));
    EXPECT_TRUE(d.ok_button()->isDefault());
    // The line is drawn across the vertical centre of each row image.
    const int mid = CLineDlg::kRowHeight / 2;
    for (int row = 0; row < CLineDlg::kWidthRows; ++row) {
        const QImage image = d.RenderWidthRow(row, 120);
        EXPECT_EQ(image.pixel(60, mid) & 0xFFFFFF, 0xFF0000u) << "row " << row;
        // x = 3 lies in the left margin, so no line is drawn there.
        EXPECT_NE(image.pixel(3, mid) & 0xFFFFFF, 0xFF0000u);  // 8 pixels of margin
        int red_rows = 0;
        // Counts the red pixels down column 60, one for each pixel of thickness: row 0 gives 1 and
        // row 4 gives 5.
        for (int y = 0; y < image.height(); ++y) red_rows += (image.pixel(60, y) & 0xFFFFFF) == 0xFF0000u;
        EXPECT_EQ(red_rows, row + 1) << "row " << row;
    }
    // The third argument renders the row as focused; its corner pixel is expected in magenta, not
    // in the line colour.
    const QImage focused = d.RenderWidthRow(0, 120, true);
    EXPECT_EQ(focused.pixel(1, 1) & 0xFFFFFF, 0xFF00FFu);
}

// The position button opens the position sub-dialog from inside the Line dialog, so the handlers
// are nested. Only the coordinate that was changed leaves the random mode.
TEST_F(LineDialogsTest, PositionSubDialogStoresModesAndCoordinates) {
    WhenShown<CLineDlg>([](CLineDlg* d) {
        WhenShown<CLinePositionDlg>([](CLinePositionDlg* p) {
            PositionGroup* sx = p->group(CLinePositionDlg::kStartX);
            // Choosing Absolute enables the field, and the typed 100 is stored as start_x.
            test::Press(sx->radio(kPosAbsolute));
            EXPECT_TRUE(sx->field()->isEnabled());
            Retype(sx->field(), "100");
            ClickOk(p);
        });
        QTest::mouseClick(d->position_button(), Qt::LeftButton);
        // When the sub-dialog closes, OK is the default button of the Line dialog again.
        EXPECT_TRUE(d->ok_button()->isDefault());
        ClickOk(d);
    });
    EXPECT_EQ(line.Edit(nullptr), IDOK);
    EXPECT_EQ(line.display.start_x_mode, kPosAbsolute);
    EXPECT_EQ(line.display.start_y_mode, kPosRandom);
    EXPECT_EQ(line.display.end_x_mode, kPosRandom);
    EXPECT_EQ(line.display.end_y_mode, kPosRandom);
    EXPECT_EQ(line.display.start_x, 100);
}

// A field is validated even when its coordinate is random and the field is disabled. The accepted
// range is -5000 to 5000, both ends included.
TEST_F(LineDialogsTest, EveryCoordinateIsValidatedWhateverItsChoice) {
    CLinePositionDlg p(line.display, line);
    p.show();
    struct Case {
        Axis axis;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {{CLinePositionDlg::kEndY, "-5001", false},
                          {CLinePositionDlg::kStartX, "5001", false},
                          {CLinePositionDlg::kStartY, "x", false},
                          {CLinePositionDlg::kEndX, "-5000", true},
                          {CLinePositionDlg::kStartX, "5000", true}};
    const std::string range = "Please enter an integer between -5000 and 5000.";
    for (const Case& c : cases) {
        // Every field is reset to 0 first, so only the field of the current case can fail.
        for (Axis a : kAxes) p.group(a)->field()->setText("0");
        p.group(c.axis)->field()->setText(c.text);
        notifier.messages.clear();
        // A rejected OK leaves the dialog open and sends exactly one message; an accepted OK sends
        // none.
        ClickOk(&p);
        EXPECT_EQ(p.result() == QDialog::Accepted, c.accepted) << c.text;
        EXPECT_EQ(notifier.messages.empty(), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_TRUE(p.isVisible());
            // "x" is the only case that is not a number; it gets the general integer message
            // instead of the range message.
            EXPECT_EQ(notifier.messages[0], c.text[0] == 'x' ? "Please enter an integer." : range);
        }
    }
}

TEST_F(LineDialogsTest, ModesTheUserDidNotTouchAreKept) {
    // Left, Center, Right and Random (Preserve) show as Absolute; OK without touching them keeps them.
    struct Case {
        int32_t mode;
        // The four things a user can do to the end-x group before pressing OK.
        enum { kNothing, kClickAbsolute, kClickRandom, kTypeCoordinate } action;
        int32_t stored;
    };
    const Case cases[] = {
        {kPosLeftTop, Case::kNothing, kPosLeftTop},
        {kPosCentre, Case::kNothing, kPosCentre},
        {kPosRightBottom, Case::kNothing, kPosRightBottom},
        {kPosRandomPreserve, Case::kNothing, kPosRandomPreserve},
        {kPosRandom, Case::kNothing, kPosRandom},
        {kPosAbsolute, Case::kNothing, kPosAbsolute},
        {kPosCentre, Case::kClickAbsolute, kPosAbsolute},
        {kPosCentre, Case::kClickRandom, kPosRandom},
        {kPosRightBottom, Case::kTypeCoordinate, kPosAbsolute},
        {kPosRandom, Case::kClickAbsolute, kPosAbsolute},
    };
    for (const Case& c : cases) {
        // Each case works on a copy of the line's display, and only the end-x mode and value
        // change. end_x = 40 is the text the field starts with.
        CDisplayParam display = line.display;
        display.end_x_mode = c.mode;
        display.end_x = 40;
        CLinePositionDlg p(display, line);
        p.show();
        PositionGroup* g = p.group(CLinePositionDlg::kEndX);
        // Only Random disables the field; every other mode shows as Absolute with the field
        // enabled.
        EXPECT_EQ(g->field()->isEnabled(), c.mode != kPosRandom);
        if (c.action == Case::kClickAbsolute) test::Press(g->radio(kPosAbsolute));
        if (c.action == Case::kClickRandom) test::Press(g->radio(kPosRandom));
        // keyClicks adds "7" after the existing "40", so the field reads "407". Typing a
        // coordinate stores Absolute, whatever mode was kept before.
        if (c.action == Case::kTypeCoordinate) QTest::keyClicks(g->field(), "7");
        ClickOk(&p);
        ASSERT_EQ(p.result(), QDialog::Accepted);
        EXPECT_EQ(p.display().end_x_mode, c.stored) << "mode " << c.mode << " action " << c.action;
        // start_x was never touched, so it keeps the random mode from SetUp.
        EXPECT_EQ(p.display().start_x_mode, kPosRandom);
        EXPECT_EQ(p.display().end_x, c.action == Case::kTypeCoordinate ? 407 : 40);
    }
}

}  // namespace
}  // namespace skenvara
