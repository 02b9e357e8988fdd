// How command dialogs open: with the keyboard on the first control, not on OK (typing straight after
// opening fills the first field, and Space does not accept the dialog), and wide enough for the caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "builder/controls/window_fit.h"
#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/description_dialog.h"
#include "builder/dialogs/objects/line_dialog.h"
#include "builder/dialogs/objects/line_position_dialog.h"
#include "builder/dialogs/simple/comment_dialog.h"
#include "builder/dialogs/simple/until_dialog.h"
#include "builder/dialogs/simple/url_dialog.h"
#include "builder/dialogs/simple/wait_dialog.h"
#include "engine/commands/simple_commands.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

// Pairs the dialog under test, owned here, with the control that must hold the focus once it is
// shown.
struct Opened {
    std::unique_ptr<CommandDialog> dialog;
    QWidget* first = nullptr;  // the control that must hold the focus
};

// Showing and activating are followed by event processing so that focus has settled before it is
// checked.
void ShowAndSettle(QWidget* dialog) {
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
}

// Each case names the control that should get the focus: the duration, or the random box when the
// duration is disabled; and for a Cls colour dialog, whose mixing and background are disabled, the
// random box.
TEST(DialogFocus, EveryDialogOpensOnItsFirstControl) {
    TestServices services;
    CWait wait;
    CWait random_wait;
    random_wait.param.random = 1;  // the duration is disabled: the focus goes on to the next control
    CUntil until;
    CUrl url;
    CComment comment;
    CRepeat repeat;
    CCls cls;
    CLine line;
    const struct {
        const char* name;
        std::function<Opened()> open;
    } cases[] = {
        {"Wait",
         [&] {
             auto* d = new CWaitDlg(wait.param, wait);
             return Opened{std::unique_ptr<CommandDialog>(d), d->duration_edit()};
         }},
        {"Wait, random",
         [&] {
             auto* d = new CWaitDlg(random_wait.param, random_wait);
             return Opened{std::unique_ptr<CommandDialog>(d), d->random_box()};
         }},
        {"Until",
         [&] {
             auto* d = new CUntilDlg(until.param, until);
             return Opened{std::unique_ptr<CommandDialog>(d), d->count_edit()};
         }},
        {"Url",
         [&] {
             auto* d = new CUrlCommandDlg(url);
             return Opened{std::unique_ptr<CommandDialog>(d), d->url_field()};
         }},
        {"Comment",
         [&] {
             auto* d = new CCommentDlg(comment);
             return Opened{std::unique_ptr<CommandDialog>(d), d->text_field()};
         }},
        {"Description",
         [&] {
             auto* d = new CDescriptionDlg(repeat.label, repeat);
             return Opened{std::unique_ptr<CommandDialog>(d), d->text_field()};
         }},
        {"Colours of a Cls (mixing and background disabled)",
         [&] {
             auto* d = new CColoursDlg(services.services(), cls.param, cls);
             return Opened{std::unique_ptr<CommandDialog>(d), d->random_box()};
         }},
        {"Line",
         [&] {
             auto* d = new CLineDlg(services.services(), line);
             return Opened{std::unique_ptr<CommandDialog>(d), d->width_list()};
         }},
    };
    for (const auto& c : cases) {
        Opened opened = c.open();
        ShowAndSettle(opened.dialog.get());
        // The focus must be on the expected control and not on OK, so typing fills the field and
        // Space does not accept.
        EXPECT_EQ(opened.dialog->focusWidget(), opened.first) << c.name;
        EXPECT_FALSE(opened.dialog->ok_button()->hasFocus()) << c.name;
        // OK and Cancel come after every control when tabbing.
        QWidget* w = opened.first;
        // Walks the focus chain from the first control to OK; the 100-step bound stops the walk if
        // OK is never reached.
        int steps = 0;
        while (w != opened.dialog->ok_button() && steps++ < 100) w = w->nextInFocusChain();
        // Goes on from OK round to the first control; any enabled, visible control that takes Tab
        // focus in that stretch, other than Cancel or the dialog itself, comes after OK and fails
        // the case.
        for (QWidget* after = w->nextInFocusChain(); after != opened.first; after = after->nextInFocusChain())
            if (after != opened.dialog->cancel_button() && after != opened.dialog.get() &&
                (after->focusPolicy() & Qt::TabFocus) && after->isEnabled() && after->isVisible())
                ADD_FAILURE() << c.name << ": " << after->metaObject()->className() << " after OK";
    }
}

TEST(DialogFocus, ANumberTypedStraightAfterOpeningTheWaitDialogLandsInTheDuration) {
    CWait wait;
    CWaitDlg d(wait.param, wait);
    ShowAndSettle(&d);
    // The field then reads exactly "3", so the digit replaced whatever it showed.
    QTest::keyClicks(d.focusWidget(), "3");
    EXPECT_EQ(d.duration_edit()->text(), QStringLiteral("3"));
    // Space goes to the focused duration field, and the dialog must stay open.
    QTest::keyClick(d.focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(d.isVisible()) << "Space accepted the dialog";
}

// A small dialog is wide enough for its caption, which the window manager would otherwise cut.
TEST(DialogCaption, TheDescriptionDialogShowsItsCaptionWhole) {
    // Applies the same window fitting as the program, which is what widens the dialog.
    ScreenFit fit;  // as the program fits every window
    CWait wait;
    CDescriptionDlg d(wait.label, wait);
    ShowAndSettle(&d);
    ASSERT_EQ(d.windowTitle(), QStringLiteral("Wait - Description"));
    QFont title_font = d.font();
    title_font.setBold(true);
    // The bold dialog font approximates the caption's font; the width must cover the caption's
    // advance plus 100 pixels for the title bar's other parts.
    EXPECT_GE(d.width(), QFontMetrics(title_font).horizontalAdvance(d.windowTitle()) + 100);
}

}  // namespace
}  // namespace skenvara
