// The wizard's text page driven through its widgets: what each way out gives back to the record, the
// default text, the background rule, the font labels, and the list's Add and Remove.
#include "builder/wizard/pages/wizard_step2c_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/wizard/wizard_host.h"
#include "tests/builder/wizard/pages/pages_test_support.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {
namespace {

// The values the page's defaults and its transparent rule are compared against.
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;

// TearDown clears the font and colour hooks a test may set (FontLabels captures each case in its
// hook) before the base check on unused answers.
class Step2CTest : public WizardPageTest {
protected:
    void TearDown() override {
        services().choose_font = {};
        services().choose_colour = {};
        WizardPageTest::TearDown();
    }
    // A record holding texts with these words, in red on opaque yellow.
    static void AddTexts(WizardMakeSettings& s, std::initializer_list<const char*> words) {
        for (const char* word : words) {
            auto text = std::make_unique<CImageText>();
            text->kind = 1;
            text->text = word;
            text->text_colour = 0x0000FF;
            text->background_colour = 0x00FFFF;
            s.TextObjects.push_back(std::move(text));
        }
    }
    // The record's words in order, used to compare what a visit handed back.
    static std::vector<std::string> Words(const WizardMakeSettings& s) {
        std::vector<std::string> words;
        for (const auto& text : s.TextObjects) words.push_back(text->text);
        return words;
    }
    static void Click(QAbstractButton* button) { button->click(); }
    // setSelected changes the selection without a mouse click, and the page follows it to that
    // line.
    static void ClickLine(CWizardStep2CDlg& dlg, int row) { dlg.list()->item(row)->setSelected(true); }
};

TEST_F(Step2CTest, NoTextsGiveOneWhiteOnBlackTextReadyForTyping) {
    WizardMakeSettings s;
    CWizardStep2CDlg dlg(services(), s, nullptr);
    dlg.show();
    ASSERT_NE(dlg.current(), nullptr);
    EXPECT_EQ(dlg.current()->text_colour, kWhite);
    EXPECT_EQ(dlg.current()->background_colour, kBlack);
    EXPECT_EQ(dlg.current()->opaque, 1);
    EXPECT_TRUE(dlg.your_radio()->isChecked());
    EXPECT_TRUE(dlg.colour_button()->isEnabled());
    EXPECT_FALSE(dlg.add_button()->isEnabled());
    EXPECT_FALSE(dlg.remove_button()->isEnabled());
    EXPECT_FALSE(dlg.url_edit()->isEnabled());
    EXPECT_EQ(dlg.text_edit()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(dlg.text_edit()->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(dlg.focusWidget(), dlg.text_edit());

    // Once the text has words it can be added to, removed and given a URL.
    dlg.text_edit()->insertPlainText("Hello there");
    EXPECT_TRUE(dlg.add_button()->isEnabled());
    EXPECT_TRUE(dlg.remove_button()->isEnabled());
    EXPECT_TRUE(dlg.url_edit()->isEnabled());
    ASSERT_EQ(dlg.list()->count(), 1);
    EXPECT_EQ(dlg.list()->item(0)->text(), "Hello there");
    EXPECT_FALSE(dlg.preview()->picture().isNull());
    dlg.url_edit()->setText("http://example.com/hello.txt");

    Click(dlg.next_button());
    EXPECT_EQ(dlg.result(), kWizardNext);
    ASSERT_EQ(s.TextObjects.size(), 1u);
    const CImageText& made = *s.TextObjects[0];
    EXPECT_TRUE(made.IsText());
    EXPECT_EQ(made.text, "Hello there");
    EXPECT_EQ(made.url, "http://example.com/hello.txt");
    EXPECT_EQ(made.text_colour, kWhite);
    EXPECT_EQ(made.background_colour, kBlack);
}

TEST_F(Step2CTest, EachWayOutGivesBackItsTexts) {
    // The page opens on "One" and "Two", removes "Two", adds "Three" and an empty text, then leaves.
    const struct {
        const char* name;
        int result;
        std::vector<std::string> words;
    } cases[] = {
        {"Next passes on only texts with words", kWizardNext, {"One", "Three"}},
        {"Previous passes on every text", kWizardPrevious, {"One", "Three", ""}},
        {"Cancel keeps what was there, less the removed", kWizardCancel, {"One"}},
    };
    // Each case uses a fresh record, and messages are cleared at its end, so nothing carries from
    // one round to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WizardMakeSettings s;
        AddTexts(s, {"One", "Two"});
        // Kept to check after the visit that the object handed back is the same one, not a new
        // one.
        const CImageText* one = s.TextObjects[0].get();
        {
            CWizardStep2CDlg dlg(services(), s, nullptr);
            dlg.show();
            EXPECT_TRUE(s.TextObjects.empty());  // the page holds them for its visit
            // After Two is removed the list holds One; Add makes a new empty line, typing fills it
            // with Three, and the second Add makes another empty line, giving One, Three and an
            // empty line.
            ClickLine(dlg, 1);
            Click(dlg.remove_button());
            Click(dlg.add_button());
            dlg.text_edit()->insertPlainText("Three");
            Click(dlg.add_button());
            ASSERT_EQ(dlg.list()->count(), 3);
            if (c.result == kWizardCancel) {
                // The first Cancel gets No and the page stays open with no result; the second gets
                // Yes, and since each Cancel asks once there are two messages.
                answers = {IDNO, IDYES};
                Click(dlg.cancel_button());
                EXPECT_EQ(dlg.result(), 0) << "No keeps the page open";
                Click(dlg.cancel_button());
                EXPECT_EQ(messages.size(), 2u);
            } else {
                Click(c.result == kWizardNext ? dlg.next_button() : dlg.previous_button());
            }
            EXPECT_EQ(dlg.result(), c.result);
        }
        // Compared after the dialog is destroyed: Next drops the empty line, Previous keeps all
        // three, and Cancel gives back the starting texts less the removed Two.
        EXPECT_EQ(Words(s), c.words);
        EXPECT_EQ(s.TextObjects[0].get(), one) << "the record's own objects come back";
        messages.clear();
    }
}

// Choosing transparent on the default white text turns it black and disables the colour button;
// going back to opaque enables the button again without bringing white back.
TEST_F(Step2CTest, TransparentTurnsAWhiteTextBlack) {
    WizardMakeSettings s;
    CWizardStep2CDlg dlg(services(), s, nullptr);
    dlg.show();
    Click(dlg.transparent_radio());
    EXPECT_EQ(dlg.current()->opaque, 0);
    EXPECT_EQ(dlg.current()->text_colour, kBlack);
    EXPECT_FALSE(dlg.colour_button()->isEnabled());
    Click(dlg.your_radio());
    EXPECT_EQ(dlg.current()->opaque, 1);
    EXPECT_EQ(dlg.current()->text_colour, kBlack) << "the colour stays as the rule left it";
    EXPECT_TRUE(dlg.colour_button()->isEnabled());

    // Only exactly white turns: an off-white transparent text keeps its colour; a white one is shown
    // black when its line is chosen.
    WizardMakeSettings t;
    AddTexts(t, {"off-white", "white"});
    // 0xFEFFFF differs from white in one byte, so it is not exactly white.
    t.TextObjects[0]->text_colour = 0xFEFFFF;
    t.TextObjects[1]->text_colour = kWhite;
    for (auto& text : t.TextObjects) text->opaque = 0;
    CWizardStep2CDlg page(services(), t, nullptr);
    page.show();
    // The page opens on the first line, whose off-white colour is kept.
    EXPECT_EQ(page.current()->text_colour, 0xFEFFFFu);
    EXPECT_TRUE(page.transparent_radio()->isChecked());
    ClickLine(page, 1);
    EXPECT_EQ(page.current()->text, "white");
    // The rule is applied when the white transparent line is chosen.
    EXPECT_EQ(page.current()->text_colour, kBlack);
}

// The font chooser and the wizard's size line give one font the same size (a chooser in pixels showed
// 40 where the wizard said 30), and a size typed in the chooser comes back as that size.
TEST_F(Step2CTest, FontChooserAndSizeLineAgree) {
    // Pixel heights from 2 to 500: the label the wizard writes must show the number the chooser's
    // size box shows for the same font.
    for (const int32_t height : {-40, -24, -13, -11, -2, -500}) {
        SCOPED_TRACE(height);
        LogFont font;
        font.height = height;
        font.SetFaceName("DejaVu Sans");
        FontColourDialog chooser(services(), {font, 0});
        EXPECT_EQ(WizardFontSizeText(font),
                  QStringLiteral("Font size: %1").arg(chooser.height_box()->value()));
    }
    // In the other direction, a point size typed into the chooser's box and read back through
    // choice() is labelled as that same size.
    for (const int points : {1, 8, 10, 30, 375}) {
        SCOPED_TRACE(points);
        LogFont font;
        font.height = -12;
        FontColourDialog chooser(services(), {font, 0});
        chooser.height_box()->setValue(points);
        EXPECT_EQ(WizardFontSizeText(chooser.choice().font), QStringLiteral("Font size: %1").arg(points));
    }
}

// The sizes follow three quarters of the pixel height: -24 gives 18, -11 gives 8.25 shown as 8,
// -13 gives 9.75 shown as 10, and -2 gives 1.5 shown as 2.
TEST_F(Step2CTest, FontLabelsShowNameStyleAndPointSize) {
    const struct {
        int32_t height, weight;
        uint8_t italic;
        const char* style;
        const char* size;
    } cases[] = {
        {-24, 400, 0, "Font style: Regular", "Font size: 18"},
        {-24, 400, 1, "Font style: Italic", "Font size: 18"},
        {-11, 700, 0, "Font style: Bold", "Font size: 8"},          // 8.25
        {-13, 700, 1, "Font style: Bold Italic", "Font size: 10"},  // 9.75
        {-2, 0, 1, "Font style: Regular", "Font size: 2"},          // 1.5, halves round away from zero
        {16, 600, 0, "Font style: Regular", "Font size: -12"},      // a cell height is shown as it stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style + std::string(" ") + c.size);
        // The chooser hook returns the initial choice with this case's font and the colour
        // 0x00FF00, and the page takes both.
        services().choose_font = ([&c](const FontChoice& initial, QWidget*) -> std::optional<FontChoice> {
            FontChoice chosen = initial;
            chosen.font.height = c.height;
            chosen.font.weight = c.weight;
            chosen.font.italic = c.italic;
            chosen.font.SetFaceName("DejaVu Sans");
            chosen.colour = 0x00FF00;
            return chosen;
        });
        WizardMakeSettings s;
        CWizardStep2CDlg dlg(services(), s, nullptr);
        dlg.show();
        Click(dlg.font_button());
        EXPECT_EQ(dlg.font_name_label()->text(), "Font name: DejaVu Sans");
        EXPECT_EQ(dlg.font_style_label()->text(), c.style);
        EXPECT_EQ(dlg.font_size_label()->text(), c.size);
        // The chooser's colour becomes the text colour.
        EXPECT_EQ(dlg.current()->text_colour, 0x00FF00u);
        EXPECT_EQ(dlg.current()->font.height, c.height);
    }
    // Cancel in the chooser changes nothing.
    services().choose_font =
        ([](const FontChoice&, QWidget*) -> std::optional<FontChoice> { return std::nullopt; });
    // With the chooser cancelled, the label keeps the page's default face and the text stays
    // white.
    WizardMakeSettings s;
    CWizardStep2CDlg dlg(services(), s, nullptr);
    dlg.show();
    Click(dlg.font_button());
    EXPECT_EQ(dlg.font_name_label()->text(), "Font name: MS Sans Serif");
    EXPECT_EQ(dlg.current()->text_colour, kWhite);
}

// With no line selected, Remove refuses with a message; removing the only line left replaces it
// with a fresh default text, so the list still shows one line.
TEST_F(Step2CTest, RemoveNeedsASelectedLineAndNeverLeavesTheListEmpty) {
    WizardMakeSettings s;
    AddTexts(s, {"One", "Two"});
    CWizardStep2CDlg dlg(services(), s, nullptr);
    dlg.show();
    // The page opens on the first text with no line selected, which is why the first Remove is
    // refused.
    EXPECT_EQ(dlg.current()->text, "One");
    Click(dlg.remove_button());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You must select item \nin order to delete it!");
    EXPECT_EQ(dlg.list()->count(), 2);

    ClickLine(dlg, 0);
    Click(dlg.remove_button());
    ASSERT_EQ(dlg.list()->count(), 1);
    EXPECT_EQ(dlg.current()->text, "Two");
    EXPECT_EQ(dlg.text_edit()->toPlainText(), "Two");

    // Removing the only line leaves one new empty white text, with Add and Remove disabled as for
    // an empty record.
    ClickLine(dlg, 0);
    Click(dlg.remove_button());
    ASSERT_EQ(dlg.list()->count(), 1);
    EXPECT_EQ(dlg.current()->text, "");
    EXPECT_EQ(dlg.current()->text_colour, kWhite);
    EXPECT_FALSE(dlg.add_button()->isEnabled());
    EXPECT_FALSE(dlg.remove_button()->isEnabled());
    EXPECT_EQ(messages.size(), 1u) << "removing asks nothing";
}

// The font and colour hooks return fixed choices; a line added after them takes the current text's
// colours and font, but not its text or URL.
TEST_F(Step2CTest, AddNewTextKeepsColoursAndFontAndClearsTheBoxes) {
    services().choose_colour = ([](ColorRef, QWidget*) -> std::optional<ColorRef> { return 0x123456; });
    services().choose_font = ([](const FontChoice& initial, QWidget*) -> std::optional<FontChoice> {
        FontChoice chosen = initial;
        chosen.font.height = -30;
        chosen.font.weight = 700;
        chosen.colour = 0x0000FF;
        return chosen;
    });
    WizardMakeSettings s;
    AddTexts(s, {"First"});
    s.TextObjects[0]->url = "http://example.com/first.txt";
    CWizardStep2CDlg dlg(services(), s, nullptr);
    dlg.show();
    EXPECT_TRUE(dlg.url_edit()->isEnabled());
    EXPECT_EQ(dlg.url_edit()->text(), "http://example.com/first.txt");
    // Font first, then colour: text colour 0x0000FF comes from the font choice, background
    // 0x123456 from the colour choice.
    Click(dlg.font_button());
    Click(dlg.colour_button());

    Click(dlg.add_button());
    ASSERT_EQ(dlg.list()->count(), 2);
    EXPECT_TRUE(dlg.list()->item(1)->isSelected());
    const CImageText& added = *dlg.current();
    EXPECT_TRUE(added.IsText());
    EXPECT_EQ(added.text, "");
    EXPECT_EQ(added.url, "");
    EXPECT_EQ(added.text_colour, 0x0000FFu);
    EXPECT_EQ(added.background_colour, 0x123456u);
    EXPECT_EQ(added.font.height, -30);
    EXPECT_EQ(added.font.weight, 700);
    EXPECT_TRUE(dlg.text_edit()->toPlainText().isEmpty());
    EXPECT_TRUE(dlg.url_edit()->text().isEmpty());

    // Back on the first line its own values and URL show again.
    ClickLine(dlg, 0);
    EXPECT_EQ(dlg.text_edit()->toPlainText(), "First");
    EXPECT_EQ(dlg.url_edit()->text(), "http://example.com/first.txt");
    // Previous hands back every text, the empty new one included, so the record holds two.
    Click(dlg.previous_button());
    ASSERT_EQ(s.TextObjects.size(), 2u);
    EXPECT_EQ(s.TextObjects[0]->font.weight, 700) << "a font chosen without typing is kept";
}

// Text set past the limit is cut to kMaxTextLength characters in the record, and the list line
// shows only its first kLineTextLength.
TEST_F(Step2CTest, TextStopsAtItsLimitAndTheLineShowsItsStart) {
    WizardMakeSettings s;
    CWizardStep2CDlg dlg(services(), s, nullptr);
    dlg.show();
    dlg.text_edit()->setPlainText(QString(CWizardStep2CDlg::kMaxTextLength + 10, QLatin1Char('a')));
    EXPECT_EQ(dlg.current()->text.size(), size_t{CWizardStep2CDlg::kMaxTextLength});
    EXPECT_EQ(dlg.list()->item(0)->text().size(), CWizardStep2CDlg::kLineTextLength);
}

}  // namespace
}  // namespace skenvara::test
