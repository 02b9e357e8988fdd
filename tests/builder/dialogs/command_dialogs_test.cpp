// The dialog conventions and the Wait, Until, Url, colour, description and comment dialogs, driven through
// their widgets and through the engine's Edit with the dialog editor installed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/description_dialog.h"
#include "builder/dialogs/common/dialog_command_editor.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/effect_list.h"
#include "builder/dialogs/common/object_list.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/simple/comment_dialog.h"
#include "builder/dialogs/simple/until_dialog.h"
#include "builder/dialogs/simple/url_dialog.h"
#include "builder/dialogs/simple/wait_dialog.h"
#include "engine/base/engine_services.h"
#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/model/command_list.h"
#include "engine/painting/effect_names.h"
#include "engine/scene/command_registry.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

using test::ClickCancel;
using test::ClickOk;
using test::Retype;
using test::WhenShown;

// Fixture shared by every test below. Members are built in declaration order, so the editor is
// made from the test services before editing_ installs it into the engine services for the
// fixture's lifetime; that installation is what lets a bare Edit(nullptr) on a command open a
// dialog. The notifier's messages vector is checked by index, so each test sees its own validation
// messages in the order they were raised.
class DialogsTest : public ::testing::Test {
protected:
    // Drops any colour-chooser stub a test installed, since such a lambda may capture locals of
    // the test body (as offered below) that no longer exist once the body has returned.
    void TearDown() override { services().choose_colour = {}; }
    TestServices test_services_;
    BuilderServices& services() { return test_services_.services(); }
    // Built on the same services whose choose_colour the colour tests replace, so a stub set in a
    // test is the one the dialogs call.
    DialogCommandEditor editor{test_services_.services()};
    // Must stay declared after editor: it takes editor's address and keeps it in force until the
    // fixture is destroyed.
    ScopedEngineServices editing_{EngineServicesInForce().With(&editor)};
    test::RecordingNotifier notifier;
};

// A command of every type, complete enough that the editor opens a dialog for it.
std::vector<std::unique_ptr<CCommand>> OneOfEach(CImageText& image, CMedia& media) {
    // The result is indexed by command type: the loop pushes exactly one command per value from 0
    // to kCommandTypeCount - 1, which CaptionRuleForEveryCommandType relies on when it pairs
    // commands[type] with names[type].
    std::vector<std::unique_ptr<CCommand>> out;
    for (int type = 0; type < kCommandTypeCount; ++type) {
        std::unique_ptr<CCommand> c;
        switch (type) {
            // An image/text item of kind 1 with text, so the editor has content to open rather
            // than an empty item.
            case kCmdImageText: {
                auto item = std::make_unique<CImageText>();
                item->kind = 1;
                item->text = "Hello";
                c = std::move(item);
                break;
            }
            case kCmdShow:
                c = std::make_unique<CShow>();
                break;
            case kCmdMove:
                c = std::make_unique<CMove>();
                break;
            case kCmdHide:
                c = std::make_unique<CHide>();
                break;
            case kCmdWait:
                c = std::make_unique<CWait>();
                break;
            case kCmdCls:
                c = std::make_unique<CCls>();
                break;
            case kCmdRepeat:
                c = std::make_unique<CRepeat>();
                break;
            case kCmdUntil:
                c = std::make_unique<CUntil>();
                break;
            case kCmdLine:
                c = std::make_unique<CLine>();
                break;
            // Four bytes of data stand for a loaded file; DefaultMediaLinesOpenTheirOwnDialogs
            // covers a media line with none.
            case kCmdMedia: {
                auto m = std::make_unique<CMedia>();
                m->data.assign(4, 1);
                c = std::move(m);
                break;
            }
            case kCmdPlay:
                c = std::make_unique<CPlay>();
                break;
            case kCmdStop:
                c = std::make_unique<CStop>();
                break;
            case kCmdComment:
                c = std::make_unique<CComment>();
                break;
            case kCmdUrl:
                c = std::make_unique<CUrl>();
                break;
            // Given a name so the HTML show command is complete enough to open.
            case kCmdShowHtml: {
                auto h = std::make_unique<CShowHtml>();
                h->name = "http://example.org";
                c = std::move(h);
                break;
            }
            case kCmdHideHtml:
                c = std::make_unique<CHideHtml>();
                break;
        }
        // Show, Move and Hide point at the caller's image and Play and Stop at the caller's media;
        // both must outlive the returned commands, which hold only the address.
        if (type == kCmdShow || type == kCmdMove || type == kCmdHide) c->SetTarget(&image);
        if (type == kCmdPlay || type == kCmdStop) c->SetTarget(&media);
        out.push_back(std::move(c));
    }
    return out;
}

// Covers both the caption format and the title each type's dialog is opened with.
TEST_F(DialogsTest, CaptionRuleForEveryCommandType) {
    CImageText image;
    CMedia media;
    const auto commands = OneOfEach(image, media);
    const char* names[] = {
        "Image/Text",       "Show", "Move", "Hide",    "Wait", "Cls",      "Repeat",  "Until", "Line",
        "Multimedia/Flash", "Play", "Stop", "Comment", "Url",  "ShowHTML", "HideHTML"};
    for (int type = 0; type < kCommandTypeCount; ++type) {
        // With an empty label the caption is the bare type name, e.g. "Wait".
        EXPECT_EQ(FormatCommandCaption(*commands[type], ""), names[type]);
        // A non-empty label is appended after " - ", e.g. "Wait - pause".
        EXPECT_EQ(FormatCommandCaption(*commands[type], "pause"), QString(names[type]) + " - pause");
    }
    // What each type's dialog is titled when the editor opens it on an unlabelled command.
    const char* titles[] = {"Image/Text",
                            "Show",
                            "Move",
                            "Hide",
                            "Wait",
                            "Cls",
                            "Repeat - Description",
                            "Until",
                            "Line",
                            "Multimedia/Flash",
                            "Play",
                            "Stop",
                            "Comment",
                            "Insert URL",
                            "ShowHTML",
                            "HideHTML"};
    // Each command goes through the installed editor; the handler reads the title of whatever
    // dialog appears and rejects it, so every call must return IDCANCEL. Repeat opens the
    // description dialog, hence "Repeat - Description", and Url opens as "Insert URL" rather than
    // its bare caption.
    for (int type = 0; type < kCommandTypeCount; ++type) {
        QString title;
        WhenShown<QDialog>([&](QDialog* d) {
            title = d->windowTitle();
            d->reject();
        });
        EXPECT_EQ(editor.EditCommand(*commands[type], nullptr), IDCANCEL);
        EXPECT_EQ(title, titles[type]) << "type " << type;
    }
}

// A line added from the Command menu with default values opens its own dialog, whose comment names it.
TEST_F(DialogsTest, DefaultMediaLinesOpenTheirOwnDialogs) {
    // Play and Stop with no target and Media with no file are what a line added with default
    // values looks like; each must still get a CommandDialog titled with its bare caption.
    CPlay play;    // no target
    CStop stop;    // no target
    CMedia media;  // no file
    for (CCommand* c : std::initializer_list<CCommand*>{&play, &stop, &media}) {
        bool shown = false;
        WhenShown<CommandDialog>([&](CommandDialog* d) {
            // True only when the dialog that opened is titled with the command's own unlabelled
            // caption.
            shown = d->windowTitle() == FormatCommandCaption(*c, "");
            // Registered before the comment button is clicked, because the description dialog is
            // handled while that click is still being processed.
            WhenShown<CDescriptionDlg>([](CDescriptionDlg* desc) {
                Retype(desc->text_field(), "edited");
                ClickOk(desc);
            });
            QTest::mouseClick(d->comment_button(), Qt::LeftButton);
            ClickOk(d);
        });
        EXPECT_EQ(editor.EditCommand(*c, nullptr), IDOK) << c->GetType();
        EXPECT_TRUE(shown) << c->GetType();
    }
    // Play and Stop keep their label inside param, while media keeps it on the command itself; all
    // three must carry the text typed in the description dialog.
    EXPECT_EQ(play.param.label.text, "edited");
    EXPECT_EQ(stop.param.label.text, "edited");
    EXPECT_EQ(media.label.text, "edited");
}

// The comment button retitles the open dialog at once, but Cancel must still leave the command's
// label and duration untouched.
TEST_F(DialogsTest, CommentButtonRetitlesAndCancelKeepsTheCommand) {
    CWait wait;
    wait.param.milliseconds = 2500;
    QString before, after;
    WhenShown<CWaitDlg>([&](CWaitDlg* d) {
        before = d->windowTitle();
        WhenShown<CDescriptionDlg>([](CDescriptionDlg* desc) {
            // keyClicks appends, which is enough here because the unlabelled command starts with
            // an empty description.
            QTest::keyClicks(desc->text_field(), "pause");
            ClickOk(desc);
        });
        QTest::mouseClick(d->comment_button(), Qt::LeftButton);
        after = d->windowTitle();
        // After the comment button has been used, OK and not the comment button must remain the
        // default, so Return still accepts.
        EXPECT_TRUE(d->ok_button()->isDefault());
        EXPECT_FALSE(d->comment_button()->isDefault());
        ClickCancel(d);
    });
    EXPECT_EQ(wait.Edit(nullptr), IDCANCEL);
    EXPECT_EQ(before, "Wait");
    EXPECT_EQ(after, "Wait - pause");
    // The title already showed "pause", yet the label was never copied back, because the dialog
    // was cancelled.
    EXPECT_EQ(wait.label.text, "");
    EXPECT_EQ(wait.param.milliseconds, 2500);
}

// OK copies the new duration and the random flag back, and the existing label survives because it
// was not edited.
TEST_F(DialogsTest, WaitOkCopiesDurationAndLabelBack) {
    CWait wait;
    wait.label.text = "old";
    wait.param.milliseconds = 2500;
    WhenShown<CWaitDlg>([&](CWaitDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Wait - old");
        // 2500 ms is displayed in seconds with a unit, as "2.5 sec".
        EXPECT_EQ(d->duration_edit()->text(), "2.5 sec");
        // Durations are kept to 10 ms: 1.234 s is stored as 1230 ms.
        Retype(d->duration_edit(), "1.234");
        // Checking random disables the duration field, but the value typed before still reaches
        // the command.
        test::Press(d->random_box());
        EXPECT_FALSE(d->duration_edit()->isEnabled());
        ClickOk(d);
    });
    EXPECT_EQ(wait.Edit(nullptr), IDOK);
    EXPECT_EQ(wait.param.milliseconds, 1230);
    EXPECT_EQ(wait.param.random, 1);
    EXPECT_EQ(wait.label.text, "old");
}

// Each value is opened and confirmed unchanged; 10 is the smallest step and 100000 ms is the 100 s
// upper bound, which is accepted.
TEST_F(DialogsTest, WaitKeepsItsMillisecondsThroughTheSingleFloat) {
    // Opening and confirming must not change the duration: 2010 ms would come back as 2009 if the
    // seconds were truncated to milliseconds.
    for (int ms : {2010, 8030, 16380, 10, 1230, 99990, 100000}) {
        CWait wait;
        wait.param.milliseconds = ms;
        // Built directly on the command's param and the command itself, so d.param() holds the
        // dialog's result without going through Edit.
        CWaitDlg d(wait.param, wait);
        d.show();
        ClickOk(&d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.param().milliseconds, ms) << d.duration_edit()->text().toStdString();
    }
}

// Arrows and the Up/Down keys step by 0.01 s, and out-of-range or unreadable input keeps the
// dialog open with a message.
TEST_F(DialogsTest, WaitArrowsAndRangeRefusal) {
    CWait wait;
    wait.param.milliseconds = 2500;
    CWaitDlg d(wait.param, wait);
    d.show();
    QTest::mouseClick(d.duration_field()->up_arrow(), Qt::LeftButton);
    // One up-arrow click: 2.50 + 0.01 gives 2.51.
    EXPECT_EQ(d.duration_edit()->text(), "2.51 sec");
    QTest::keyClick(d.duration_edit(), Qt::Key_Down);
    QTest::keyClick(d.duration_edit(), Qt::Key_Down);
    // Two Down keys from 2.51: 2.51 - 0.02 gives 2.49.
    EXPECT_EQ(d.duration_edit()->text(), "2.49 sec");

    // 100.004 is refused although it would come to 100000 ms at 10 ms resolution, so the range
    // check applies to the typed value.
    Retype(d.duration_edit(), "100.004");
    ClickOk(&d);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Please enter a number between 0 and 100.");
    // After a refusal the keyboard is returned to the duration field.
    EXPECT_EQ(d.focusWidget(), d.duration_edit());

    // Text that is not a number gets a different message from one out of range.
    Retype(d.duration_edit(), "soon");
    ClickOk(&d);
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(notifier.messages[1], "This is not a valid measurement.");

    // A unit suffix is accepted, and 100 itself is inside the range.
    Retype(d.duration_edit(), "100 sec");
    ClickOk(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.param().milliseconds, 100000);
}

// A random wait disables the duration field and its arrows from construction, without the dialog
// being shown.
TEST_F(DialogsTest, WaitWithRandomOpensWithTheFieldDisabled) {
    CWait wait;
    wait.param.random = 1;
    CWaitDlg d(wait.param, wait);
    EXPECT_FALSE(d.duration_edit()->isEnabled());
    EXPECT_FALSE(d.duration_field()->up_arrow()->isEnabled());
    // Unchecking random enables the field again.
    test::Press(d.random_box());
    EXPECT_TRUE(d.duration_edit()->isEnabled());
}

// Arrows are capped at 5000 but typing goes up to 999999, and OK checks the count even while
// infinite is checked.
TEST_F(DialogsTest, UntilValidatesTheCountEvenWhenInfinite) {
    CUntil until;
    until.param.count = 4999;
    CUntilDlg d(until.param, until);
    d.show();
    QTest::mouseClick(d.count_field()->up_arrow(), Qt::LeftButton);
    QTest::mouseClick(d.count_field()->up_arrow(), Qt::LeftButton);
    // 4999 + 1 reaches 5000 and the second click leaves it there.
    EXPECT_EQ(d.count_edit()->text(), "5000");  // the arrows stop at 5000

    test::Press(d.infinite_box());
    EXPECT_FALSE(d.count_edit()->isEnabled());
    // setText is used because the field is now disabled and would ignore simulated key presses.
    d.count_edit()->setText("0");
    ClickOk(&d);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(notifier.messages.size(), 1u);
    // Zero is below the range's lower bound of 1.
    EXPECT_EQ(notifier.messages[0], "Please enter an integer between 1 and 999999.");

    // A negative count gets its own message instead of the range message.
    d.count_edit()->setText("-3");
    ClickOk(&d);
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_EQ(notifier.messages[1], "Please enter a positive integer.");

    d.count_edit()->setText("999999");  // typing goes beyond the arrows' range
    ClickOk(&d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.param().count, 999999);
    // The infinite flag is kept alongside the count.
    EXPECT_EQ(d.param().infinite, 1);
}

// Cancel leaves the count at 7, and Return alone accepts the dialog because OK is its default
// button.
TEST_F(DialogsTest, UntilEditCopiesBackOnOkOnly) {
    CUntil until;
    until.param.count = 7;
    WhenShown<CUntilDlg>([](CUntilDlg* d) {
        Retype(d->count_edit(), "12");
        ClickCancel(d);
    });
    EXPECT_EQ(until.Edit(nullptr), IDCANCEL);
    EXPECT_EQ(until.param.count, 7);
    WhenShown<CUntilDlg>([](CUntilDlg* d) {
        Retype(d->count_edit(), "12");
        QTest::keyClick(d->count_edit(), Qt::Key_Return);
    });
    EXPECT_EQ(until.Edit(nullptr), IDOK);
    EXPECT_EQ(until.param.count, 12);
}

TEST_F(DialogsTest, UrlDefaultsKeysAndPrefixesTheScheme) {
    // A default CUrl must open with the "any key" radio checked.
    CUrl url;  // key never chosen
    WhenShown<CUrlCommandDlg>([](CUrlCommandDlg* d) {
        EXPECT_TRUE(d->keyRadio(kUrlKeyAny)->isChecked());
        Retype(d->url_field(), "www.example.org");
        test::Press(d->keyRadio(kUrlKeySpace));
        ClickOk(d);
    });
    EXPECT_EQ(url.Edit(nullptr), IDOK);
    EXPECT_EQ(url.url, "http://www.example.org");
    EXPECT_EQ(url.key_mode, kUrlKeySpace);

    WhenShown<CUrlCommandDlg>([](CUrlCommandDlg* d) {
        // A URL that already has a scheme is stored as typed.
        Retype(d->url_field(), "https://example.org/x");
        ClickOk(d);
    });
    EXPECT_EQ(url.Edit(nullptr), IDOK);
    EXPECT_EQ(url.url, "https://example.org/x");

    // An emptied field becomes the bare scheme, which the command takes as Cancel.
    WhenShown<CUrlCommandDlg>([](CUrlCommandDlg* d) {
        // The cleared field is turned into the bare scheme, Edit returns IDCANCEL, and the
        // previous URL is kept.
        d->url_field()->clear();
        ClickOk(d);
    });
    EXPECT_EQ(url.Edit(nullptr), IDCANCEL);
    EXPECT_EQ(url.url, "https://example.org/x");
}

// Turning monitoring off disables the URL field and the key radios without losing the chosen key.
TEST_F(DialogsTest, UrlMonitoringSwitchAndCommentCaption) {
    CUrl url;
    url.url = "http://a.example";
    url.key_mode = kUrlKeyF12;
    CUrlCommandDlg d(url);
    d.show();
    // An unlabelled URL dialog opens as "Insert URL", but once labelled it uses the usual caption,
    // "Url - home".
    EXPECT_EQ(d.windowTitle(), "Insert URL");
    test::Press(d.monitoring_off_box());
    EXPECT_FALSE(d.url_field()->isEnabled());
    EXPECT_FALSE(d.keyRadio(kUrlKeyEnter)->isEnabled());
    WhenShown<CDescriptionDlg>([](CDescriptionDlg* desc) {
        QTest::keyClicks(desc->text_field(), "home");
        ClickOk(desc);
    });
    QTest::mouseClick(d.comment_button(), Qt::LeftButton);
    EXPECT_EQ(d.windowTitle(), "Url - home");
    ClickOk(&d);
    EXPECT_EQ(d.url().monitoring_off, 1);
    EXPECT_EQ(d.url().key_mode, kUrlKeyF12);
    EXPECT_EQ(d.url().label.text, "home");
}

// The 50-character limit applies to typing; a longer label loaded from a file is shown in full and
// only refused at OK.
TEST_F(DialogsTest, DescriptionStopsAtFiftyCharacters) {
    CRepeat repeat;
    CDescriptionDlg d(repeat.label, repeat);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Repeat - Description");
    // Sixty keystrokes leave exactly fifty characters in the field.
    QTest::keyClicks(d.text_field(), QString(60, 'x'));
    EXPECT_EQ(d.text_field()->text().size(), 50);
    ClickOk(&d);
    EXPECT_EQ(d.label().text, std::string(50, 'x'));

    // A longer label from a file is shown whole and refused until shortened.
    repeat.label.text = std::string(60, 'y');
    CDescriptionDlg longer(repeat.label, repeat);
    longer.show();
    EXPECT_EQ(longer.text_field()->text().size(), 60);
    ClickOk(&longer);
    // The refusal keeps the dialog open until the text is shortened.
    EXPECT_TRUE(longer.isVisible());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Please enter no more than 50 characters.");
}

// Comment text is not held to the description's 50 characters; 300 characters are stored whole.
TEST_F(DialogsTest, CommentDialogEditsTheText) {
    CComment comment;
    comment.text = "first";
    WhenShown<CCommentDlg>([](CCommentDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Comment");
        Retype(d->text_field(), QString(300, 'c'));
        ClickOk(d);
    });
    EXPECT_EQ(comment.Edit(nullptr), IDOK);
    EXPECT_EQ(comment.text, std::string(300, 'c'));
}

// The colour dialog's preview: what the overlap shows for each mixing mode.
struct MixCase {
    // Mixing mode as used in the cases: 0 copy, 1 OR, 2 AND.
    int mixing;
    // testing is set as second_colour and drawn in the left circle, chosen is set as colour and
    // drawn in the right; overlap is the expected colour where they meet.
    ColorRef testing, chosen, overlap;
};

TEST_F(DialogsTest, ColourPreviewOverlapPixels) {
    const MixCase cases[] = {
        {0, MakeRgb(255, 0, 0), MakeRgb(0, 255, 0), MakeRgb(0, 255, 0)},        // copy: the chosen colour
        {1, MakeRgb(255, 0, 0), MakeRgb(0, 255, 0), MakeRgb(255, 255, 0)},      // OR
        {2, MakeRgb(255, 0, 0), MakeRgb(0, 255, 0), MakeRgb(0, 0, 0)},          // AND
        {2, MakeRgb(255, 255, 255), MakeRgb(10, 20, 30), MakeRgb(10, 20, 30)},  // AND on white
        {1, MakeRgb(10, 20, 30), MakeRgb(0, 0, 0), MakeRgb(10, 20, 30)},        // OR with black
        {2, MakeRgb(0xF0, 0x0F, 0x55), MakeRgb(0x3C, 0xFF, 0x0F), MakeRgb(0x30, 0x0F, 0x05)},
    };
    // Turns a ColorRef into a QRgb through its three channel getters so it can be compared with
    // image pixels.
    auto rgb = [](ColorRef c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    for (const MixCase& c : cases) {
        CCls cls;
        cls.param.colour = c.chosen;
        cls.param.second_colour = c.testing;
        cls.param.mixing = c.mixing;
        CColoursDlg d(services(), cls.param, cls);
        // Converted to RGB32 so the pixel comparisons do not depend on the pixmap's own format.
        const QImage shown = d.preview()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const int w = CColoursDlg::kPreviewWidth, h = CColoursDlg::kPreviewHeight;
        ASSERT_EQ(shown.size(), QSize(w, h));
        // The centre of the preview lies in the overlap.
        EXPECT_EQ(shown.pixel(w / 2, h / 2), rgb(c.overlap)) << "mixing " << c.mixing;
        // Four pixels in from the left edge lies in the left circle only; w - 5 mirrors it in the
        // right.
        EXPECT_EQ(shown.pixel(4, h / 2), rgb(c.testing));
        EXPECT_EQ(shown.pixel(w - 5, h / 2), rgb(c.chosen));
        // The corner lies outside both circles and shows the dialog's window background.
        EXPECT_EQ(shown.pixel(0, 0), d.palette().color(QPalette::Window).rgb());
    }
    // The regions themselves: a pixel is in the overlap only when it is in both circles.
    const QSize box(120, 64);
    // On a 120x64 box: the centre is Overlap, the top-centre point is in neither circle, the
    // near-edge points are in one circle each, and x = -1 is outside the box.
    EXPECT_EQ(HitPreview(box, QPoint(60, 32)), PreviewArea::Overlap);
    EXPECT_EQ(HitPreview(box, QPoint(60, 2)), PreviewArea::Outside);  // above the overlap's lens
    EXPECT_EQ(HitPreview(box, QPoint(2, 32)), PreviewArea::Left);
    EXPECT_EQ(HitPreview(box, QPoint(117, 32)), PreviewArea::Right);
    EXPECT_EQ(HitPreview(box, QPoint(-1, 32)), PreviewArea::Outside);
}

TEST_F(DialogsTest, ColourDialogRedrawsOnMixingAndColourChoice) {
    CCls cls;
    cls.param.colour = MakeRgb(0, 255, 0);
    cls.param.second_colour = MakeRgb(255, 0, 0);
    CColoursDlg d(services(), cls.param, cls);
    d.show();
    // Reads the point at 60,32, which the HitPreview checks above treat as overlap, with the alpha
    // byte masked off.
    auto centre = [&] { return d.preview()->pixmap().toImage().pixel(60, 32) & 0xFFFFFF; };
    EXPECT_EQ(centre(), 0x00FF00u);
    // Switching to OR redraws at once: green | red gives yellow.
    d.mixing_list()->setCurrentIndex(1);
    EXPECT_EQ(centre(), 0xFFFF00u);

    std::vector<ColorRef> offered;
    // Records the colour each chooser call starts from and always answers blue.
    services().choose_colour = ([&](ColorRef initial, QWidget*) -> std::optional<ColorRef> {
        offered.push_back(initial);
        return MakeRgb(0, 0, 255);
    });
    // Double-clicking the left circle edits the testing colour, second_colour.
    QTest::mouseDClick(d.preview(), Qt::LeftButton, {}, QPoint(3, 32));  // left circle: testing colour
    EXPECT_EQ(d.colour().second_colour, MakeRgb(0, 0, 255));
    // A double-click in the overlap must not open the chooser at all, so offered keeps one entry.
    QTest::mouseDClick(d.preview(), Qt::LeftButton, {}, QPoint(60, 32));  // overlap: nothing
    EXPECT_EQ(offered.size(), 1u);
    // The colour button starts the chooser from the current chosen colour, green, and replaces it
    // with blue.
    QTest::mouseClick(d.colour_button(), Qt::LeftButton);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], MakeRgb(0, 255, 0));
    EXPECT_EQ(d.colour().colour, MakeRgb(0, 0, 255));
    EXPECT_TRUE(d.ok_button()->isDefault());
    // Still OR, now of blue and blue, so the overlap shows blue.
    EXPECT_EQ(centre(), 0x0000FFu);
}

// The colour dialog's title, comment button and enabled controls depend on the command that owns
// the colours.
TEST_F(DialogsTest, ColourDialogByOwnerType) {
    CCls cls;
    cls.param.label.text = "fill";
    CColoursDlg for_cls(services(), cls.param, cls);
    // A Cls is titled with its labelled caption and has a comment button, but its mixing list and
    // background box are disabled.
    EXPECT_EQ(for_cls.windowTitle(), "Cls - fill");
    ASSERT_NE(for_cls.comment_button(), nullptr);
    EXPECT_FALSE(for_cls.mixing_list()->isEnabled());
    EXPECT_FALSE(for_cls.background_box()->isEnabled());

    CLine line;
    CColoursDlg for_line(services(), line.colour, line);
    // A Line gets a fixed "Colours" title and no comment button.
    EXPECT_EQ(for_line.windowTitle(), "Line - Colours");
    EXPECT_EQ(for_line.comment_button(), nullptr);
    EXPECT_FALSE(for_line.mixing_list()->isEnabled());
    EXPECT_FALSE(for_line.background_box()->isEnabled());

    CShow show;
    CColoursDlg for_show(services(), show.param.colour, show);
    EXPECT_EQ(for_show.windowTitle(), "Show - Colours");
    // Only the Show case here has the mixing list enabled.
    EXPECT_TRUE(for_show.mixing_list()->isEnabled());
    for_show.show();
    for_show.mixing_list()->setCurrentIndex(2);
    test::Press(for_show.random_box());
    test::Press(for_show.background_box());
    ClickOk(&for_show);
    EXPECT_EQ(for_show.colour().mixing, 2);
    EXPECT_EQ(for_show.colour().random, 1);
    // After the background box is pressed once, the stored background is 0.
    EXPECT_EQ(for_show.colour().background, 0);
}

// OK copies the colour from the stubbed chooser and the description typed via the comment button
// back onto the Cls.
TEST_F(DialogsTest, ClsEditCopiesColourAndLabelBack) {
    CCls cls;
    services().choose_colour =
        ([](ColorRef, QWidget*) -> std::optional<ColorRef> { return MakeRgb(1, 2, 3); });
    WhenShown<CColoursDlg>([](CColoursDlg* d) {
        QTest::mouseClick(d->colour_button(), Qt::LeftButton);
        WhenShown<CDescriptionDlg>([](CDescriptionDlg* desc) {
            QTest::keyClicks(desc->text_field(), "blank");
            ClickOk(desc);
        });
        QTest::mouseClick(d->comment_button(), Qt::LeftButton);
        ClickOk(d);
    });
    EXPECT_EQ(cls.Edit(nullptr), IDOK);
    EXPECT_EQ(cls.param.colour, MakeRgb(1, 2, 3));
    EXPECT_EQ(cls.label.text, "blank");
}

TEST_F(DialogsTest, PositionGroupEnablesTheFieldOnlyForAbsolute) {
    // The coordinate field is enabled only in absolute mode; pressing a radio also marks the group
    // as touched.
    PositionGroup group("Position - X Coordinate", AllPositionChoices(true));
    group.SetMode(kPosAbsolute);
    EXPECT_TRUE(group.field()->isEnabled());
    group.show();
    test::Press(group.radio(kPosRandom));
    EXPECT_FALSE(group.field()->isEnabled());
    EXPECT_EQ(group.Mode(), kPosRandom);
    EXPECT_TRUE(group.touched());
    EXPECT_EQ(group.radio(kPosRandomPreserve)->text(), "Random (Preserve)");
    EXPECT_EQ(group.radio(kPosLeftTop)->text(), "Left");
    // The group built from AllPositionChoices(false, true) names the same choices Top and Centered
    // instead of Left and centred.
    PositionGroup vertical("Y", AllPositionChoices(false, true));
    EXPECT_EQ(vertical.radio(kPosLeftTop)->text(), "Top");
    EXPECT_EQ(vertical.radio(kPosCentre)->text(), "Centered");
}

// The list holds every effect with its index equal to its id; an id beyond the list selects index
// 0.
TEST_F(DialogsTest, EffectListIsInIdOrder) {
    QComboBox list;
    FillEffectList(&list, 66);
    ASSERT_EQ(list.count(), kEffectCount);
    for (int id = 0; id < kEffectCount; ++id) EXPECT_EQ(list.itemText(id), GetEffectName(id));
    // Index 3 is the random choice, named by GetEffectName like every other entry.
    EXPECT_EQ(list.itemText(3), "Random Effect");
    EXPECT_EQ(list.currentIndex(), 66);
    FillEffectList(&list, 500);
    EXPECT_EQ(list.currentIndex(), 0);
}

// The list shows only commands of the requested type, here image/text; the Wait and Media lines
// are skipped.
TEST_F(DialogsTest, ObjectListShowsOneKindAndCtrlClickDeselects) {
    CCommandList scene;
    auto* picture = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
    picture->display_name = "beach.jpg";
    scene.Append(std::make_unique<CWait>());
    auto* text = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
    text->kind = 1;
    // Its row shows the first non-empty line, "Hello there".
    text->text = "\nHello there\nsecond";
    // An image/text with neither a name nor text is listed as "?".
    scene.Append(std::make_unique<CImageText>());  // nothing to show
    scene.Append(std::make_unique<CMedia>());

    ObjectList list;
    // The third argument preselects that command.
    list.Fill(scene, kCmdImageText, text);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.RowText(0), "beach.jpg");
    EXPECT_EQ(list.RowText(1), "Hello there");
    EXPECT_EQ(list.RowText(2), "?");
    EXPECT_EQ(list.SelectedCommand(), text);
    list.show();
    const QRect row0 = list.RowRect(0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row0.center());
    EXPECT_EQ(list.SelectedCommand(), picture);
    // A Ctrl+click on the selected row clears the selection, so SelectedCommand returns nullptr.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row0.center());
    EXPECT_EQ(list.SelectedCommand(), nullptr);

    QLabel label("&Image");
    // Gives a label the tooltip that explains Ctrl+click deselection.
    ObjectList::SetDeselectTip(&label);
    EXPECT_EQ(label.toolTip(), "Deselect - Ctrl+click");
}

}  // namespace
}  // namespace skenvara
