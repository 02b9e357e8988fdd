/*
 * Edits the wizard's text messages one at a time. The constructor moves the record's texts into
 * texts_, keeps their addresses in found_, and adds one list line per text. current_ indexes the
 * text shown in the editor. ShowCurrent fills every control from that text, and ShowLook refreshes
 * only what depends on its look; the filling_ flag stops these programmatic changes from being
 * taken as user edits. User edits write straight into the current text. On close, GiveBack moves
 * the texts back into settings_.TextObjects as the result decides, and the destructor does the
 * same as Cancel if that has not happened yet.
 */
#include "builder/wizard/pages/wizard_step2c_dlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstdlib>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/controls/image_preview_ctrl.h"
#include "builder/controls/qt_font_colour.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/wizard/pages/column_list_widget.h"
#include "builder/wizard/pages/wizard_page.h"
#include "builder/wizard/wizard_host.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0x000000;
// WizardFontStyleText compares the weight against these two values exactly, so any other weight
// reads as Regular, even when it is italic.
constexpr int kWeightRegular = 400;
constexpr int kWeightBold = 700;
// Column width handed to ColumnListWidget for the list of texts.
constexpr int kListColumnWidth = 323;

// a * b / c rounded to the nearest integer, halves away from zero; -1 when c is 0 or the result does not
// fit, as the system function that the size rule names does.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    // The product is formed in 64 bits, so no pair of int32 operands can overflow before the
    // division.
    const int64_t product = int64_t{a} * b;
    const bool negative = (product < 0) != (c < 0);
    // Half the divisor is added to the magnitude before dividing, so halves round away from zero.
    // For example, 15 / 2 gives (15 + 1) / 2 = 8, and -15 / 2 gives -8.
    const int64_t magnitude = (std::llabs(product) + std::llabs(int64_t{c}) / 2) / std::llabs(int64_t{c});
    const int64_t result = negative ? -magnitude : magnitude;
    // Only the quotient can leave the int32 range, for example INT32_MAX * 2 / 1, and that case
    // returns -1.
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int32_t>(result);
}

// The list line of a text: its first characters.
QString LineText(const CImageText& text) {
    // Long messages are cut to kLineTextLength characters for their list line. An empty text gives
    // an empty line.
    return QString::fromStdString(text.text).left(CWizardStep2CDlg::kLineTextLength);
}

}  // namespace

// A negative height gives a positive size. For example, height -16 gives MulDiv(16, 54, 72) = (864
// + 36) / 72 = 12, shown as "Font size: 12". Height -13 gives 738 / 72, which is 10.
QString WizardFontSizeText(const LogFont& font) {
    return QCoreApplication::translate("skenvara::CWizardStep2CDlg", "Font size: %1")
        .arg(MulDiv(-font.height, 54, 72));
}

// A weight of 700 is Bold or Bold Italic, and a weight of 400 is Regular or Italic. Any other
// weight is Regular whatever its slant. The strings are translated under the dialog's context, so
// they match its tr() entries.
QString WizardFontStyleText(const LogFont& font) {
    const char* style = "Font style: Regular";
    if (font.weight == kWeightRegular && font.italic)
        style = "Font style: Italic";
    else if (font.weight == kWeightBold)
        style = font.italic ? "Font style: Bold Italic" : "Font style: Bold";
    return QCoreApplication::translate("skenvara::CWizardStep2CDlg", style);
}

CWizardStep2CDlg::CWizardStep2CDlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent)
    : QDialog(parent),
      services_(services),
      settings_(settings),
      text_(WithControlId(new QPlainTextEdit(this), 1022)),
      list_(WithControlId(new ColumnListWidget(kListColumnWidth, this), 1215)),
      add_(WithControlId(new QPushButton(tr("&Add new text"), this), 1209)),
      remove_(WithControlId(new QPushButton(tr("&Remove text"), this), 1211)),
      font_(WithControlId(new QPushButton(tr("Change &font"), this), 1111)),
      transparent_(WithControlId(new QRadioButton(tr("&Transparent"), this), 1011)),
      your_(WithControlId(new QRadioButton(tr("&Your"), this), 1012)),
      colour_(WithControlId(new QPushButton(tr("&colour..."), this), 1010)),
      preview_(WithControlId(new CImagePreviewCtrl(this), 1099)),
      preview_size_(WithControlId(new QLabel(this), 1170)),
      font_name_(WithControlId(new QLabel(this), 1224)),
      font_style_(WithControlId(new QLabel(this), 1225)),
      font_size_(WithControlId(new QLabel(this), 1226)),
      url_(WithControlId(new QLineEdit(this), 1020)),
      previous_(WithControlId(new QPushButton(tr("< &Previous"), this), kWizardPrevious)),
      next_(WithControlId(new QPushButton(tr("&Next >"), this), kWizardNext)),
      cancel_(WithControlId(new QPushButton(tr("Cancel"), this), kWizardCancel)),
      help_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardHelpButton), this), 1284)) {
    setWindowTitle(tr("Wizard - Step 2C: Defining Text Messages"));
    setModal(true);
    BuildLayout();
    preview_->SetCaptionLabel(preview_size_);

    // The page holds the texts for its visit; the record gets them back when it closes.
    for (auto& text : settings_.TextObjects) {
        // The address is taken before the move. On Cancel, GiveBack uses found_ to return exactly
        // these texts, in this order.
        found_.push_back(text.get());
        AddText(std::move(text));
    }
    // The moved-from pointers are null, so the record is emptied here and stays empty until
    // GiveBack refills it.
    settings_.TextObjects.clear();
    // ShowCurrent and OnTextEdited enable the URL box later, but only while the text or its URL is
    // non-empty.
    url_->setEnabled(false);
    // An empty record still leaves one blank text to type into.
    if (texts_.empty()) {
        AddDefaultText();
    } else {
        current_ = 0;
        ShowCurrent();
    }

    connect(text_, &QPlainTextEdit::textChanged, this, &CWizardStep2CDlg::OnTextEdited);
    connect(list_, &QListWidget::itemSelectionChanged, this, &CWizardStep2CDlg::OnSelectionChanged);
    // URL edits are written straight into the current text, except while ShowCurrent is loading
    // the box.
    connect(url_, &QLineEdit::textChanged, this, [this](const QString& url) {
        if (!filling_ && current_ < texts_.size()) texts_[current_]->url = url.toStdString();
    });
    connect(add_, &QPushButton::clicked, this, &CWizardStep2CDlg::OnAdd);
    connect(remove_, &QPushButton::clicked, this, &CWizardStep2CDlg::OnRemove);
    connect(font_, &QPushButton::clicked, this, &CWizardStep2CDlg::OnChangeFont);
    connect(colour_, &QPushButton::clicked, this, &CWizardStep2CDlg::OnChooseColour);
    // These use clicked rather than toggled, so only a user's choice calls OnBackgroundMode.
    // ShowCurrent's setChecked does not emit clicked.
    connect(transparent_, &QRadioButton::clicked, this, [this] { OnBackgroundMode(false); });
    connect(your_, &QRadioButton::clicked, this, [this] { OnBackgroundMode(true); });
    connect(next_, &QPushButton::clicked, this, [this] { Finish(kWizardNext); });
    connect(previous_, &QPushButton::clicked, this, [this] { Finish(kWizardPrevious); });
    // Cancel goes through reject, which asks for confirmation before anything closes.
    connect(cancel_, &QPushButton::clicked, this, &CWizardStep2CDlg::reject);
    connect(help_, &QPushButton::clicked, this,
            [this] { OpenWizardHelp(services_, this, QStringLiteral("wizard_step2c.html")); });
    text_->setFocus();
    // Entering the box shows the caret, not a selection that one key press would replace.
    text_->installEventFilter(this);
}

CWizardStep2CDlg::~CWizardStep2CDlg() {
    // given_back_ prevents a second GiveBack after Finish. A second call would clear the record
    // that the first one has just filled.
    if (!given_back_) GiveBack(kWizardCancel);
}

bool CWizardStep2CDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only focus-in on the text box is acted on. The event still goes on to QDialog::eventFilter,
    // so the box receives it as usual.
    if (watched == text_ && event->type() == QEvent::FocusIn) {
        QTextCursor cursor = text_->textCursor();
        cursor.clearSelection();
        text_->setTextCursor(cursor);
        text_->ensureCursorVisible();
    }
    return QDialog::eventFilter(watched, event);
}

void CWizardStep2CDlg::BuildLayout() {
    // Tab moves focus instead of inserting a tab character.
    text_->setTabChangesFocus(true);
    text_->setMinimumHeight(80);
    // With single selection, OnSelectionChanged always sees at most one chosen row.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    preview_->setMinimumSize(160, 120);

    auto* background = new QGroupBox(tr("Background"), this);
    auto* background_row = new QHBoxLayout(background);
    background_row->addWidget(transparent_);
    background_row->addWidget(your_);
    background_row->addWidget(colour_);

    auto* font_box = new QGroupBox(tr("Font"), this);
    auto* font_column = new QVBoxLayout(font_box);
    font_column->addWidget(font_name_);
    font_column->addWidget(font_style_);
    font_column->addWidget(font_size_);
    font_column->addWidget(font_);

    auto* preview_column = new QVBoxLayout;
    preview_column->addWidget(preview_);
    preview_column->addWidget(preview_size_);

    auto* list_buttons = new QVBoxLayout;
    list_buttons->addWidget(add_);
    list_buttons->addWidget(remove_);
    list_buttons->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Text:"), this), 0, 0, 1, 2);
    grid->addWidget(text_, 1, 0, 1, 2);
    grid->addWidget(list_, 2, 0);
    grid->addLayout(list_buttons, 2, 1);
    // The font box spans the first two rows beside the label and the text box. The preview sits
    // below it, beside the list.
    grid->addWidget(font_box, 0, 2, 2, 1);
    grid->addLayout(preview_column, 2, 2);
    grid->addWidget(background, 3, 0, 1, 3);
    auto* url_label = new QLabel(tr("Absolute text file URL (optional):"), this);
    url_label->setBuddy(url_);
    grid->addWidget(url_label, 4, 0, 1, 3);
    grid->addWidget(url_, 5, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch(1);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel_);
    // Next is the default button, so Enter in a control that does not consume it presses Next.
    next_->setDefault(true);
    next_->setAutoDefault(true);

    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(buttons);
}

void CWizardStep2CDlg::AddText(std::unique_ptr<CImageText> text) {
    // The line and the text are appended together. Together with OnRemove removing both, this
    // keeps list row i showing texts_[i].
    list_->addItem(LineText(*text));
    texts_.push_back(std::move(text));
}

void CWizardStep2CDlg::AddDefaultText() {
    auto text = std::make_unique<CImageText>();
    // This is the same kind value that OnTextEdited writes on every edit.
    text->kind = 1;
    text->text_colour = kWhite;
    text->background_colour = kBlack;
    text->opaque = 1;
    AddText(std::move(text));
    current_ = texts_.size() - 1;
    // Add and Remove stay off while the only text is this blank one. The first edit re-enables
    // them.
    add_->setEnabled(false);
    remove_->setEnabled(false);
    ShowCurrent();
}

void CWizardStep2CDlg::ShowCurrent() {
    CImageText& text = *texts_[current_];
    if (!text.opaque && text.text_colour == kWhite) text.text_colour = kBlack;
    // filling_ brackets both setters, so their change signals neither re-enter OnTextEdited nor
    // overwrite the stored URL.
    filling_ = true;
    text_->setPlainText(QString::fromStdString(text.text));
    url_->setText(QString::fromStdString(text.url));
    filling_ = false;
    // The box is disabled only when the URL is empty. OnTextEdited re-enables it once the text is
    // non-empty.
    url_->setEnabled(!text.url.empty());
    (text.opaque ? your_ : transparent_)->setChecked(true);
    // The background colour matters only for an opaque text.
    colour_->setEnabled(text.opaque != 0);
    ShowLook();
}

void CWizardStep2CDlg::ShowLook() {
    const CImageText& text = *texts_[current_];
    text_->setFont(QFontFromLogFont(text.font));
    QPalette look = palette();
    look.setColor(QPalette::Text, QColorFromColorRef(text.text_colour));
    // A transparent text keeps the dialog's own base colour behind it.
    if (text.opaque) look.setColor(QPalette::Base, QColorFromColorRef(text.background_colour));
    text_->setPalette(look);
    font_name_->setText(tr("Font name: %1").arg(QString::fromStdString(text.font.FaceName())));
    font_style_->setText(WizardFontStyleText(text.font));
    font_size_->setText(WizardFontSizeText(text.font));
    // When the preview cannot show the text, it falls back to its no-image state.
    if (!preview_->ShowCommand(text)) preview_->ShowNoImage();
    // item() returns null for a row past the end, so a missing line is simply skipped.
    if (QListWidgetItem* line = list_->item(static_cast<int>(current_))) line->setText(LineText(text));
}

void CWizardStep2CDlg::OnTextEdited() {
    // current_ is past the end only after GiveBack has emptied texts_.
    if (filling_ || current_ >= texts_.size()) return;
    QString typed = text_->toPlainText();
    // For example, pasting enough to reach 5003 characters keeps the first 5000 and leaves the
    // caret at the end.
    if (typed.size() > kMaxTextLength) {
        // Typing and pasting stop at the limit, as the box's own limit would stop them.
        typed.truncate(kMaxTextLength);
        // Rewriting the box under filling_ keeps the textChanged it emits from re-entering this
        // method.
        filling_ = true;
        text_->setPlainText(typed);
        text_->moveCursor(QTextCursor::End);
        filling_ = false;
    }
    CImageText& text = *texts_[current_];
    text.kind = 1;
    text.text = typed.toStdString();
    ShowLook();
    // The first edit of a default blank text unlocks Add and Remove.
    add_->setEnabled(true);
    remove_->setEnabled(true);
    // Clearing the text disables the URL box, but the stored URL is kept.
    url_->setEnabled(!typed.isEmpty());
}

void CWizardStep2CDlg::OnSelectionChanged() {
    // OnAdd and OnRemove set filling_ while they move the selection themselves, and they call
    // ShowCurrent on their own.
    if (filling_) return;
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) return;
    const int row = list_->row(chosen.front());
    // Re-selecting the current row does nothing, so the box is not reloaded in the middle of an
    // edit.
    if (row < 0 || static_cast<size_t>(row) == current_) return;
    current_ = static_cast<size_t>(row);
    ShowCurrent();
}

void CWizardStep2CDlg::OnAdd() {
    // The new text copies the current text's colours and font, but not its text or URL. Its opaque
    // flag keeps CImageText's default.
    const CImageText& was = *texts_[current_];
    auto text = std::make_unique<CImageText>();
    text->kind = 1;
    text->text_colour = was.text_colour;
    text->background_colour = was.background_colour;
    text->font = was.font;
    AddText(std::move(text));
    current_ = texts_.size() - 1;
    filling_ = true;
    // Moving the selection under filling_ keeps OnSelectionChanged from calling ShowCurrent a
    // second time.
    list_->setCurrentRow(static_cast<int>(current_));
    filling_ = false;
    ShowCurrent();
    text_->setFocus();
}

void CWizardStep2CDlg::OnRemove() {
    const QList<QListWidgetItem*> chosen = list_->selectedItems();
    // Remove works on the selected line, not on current_. Nothing selected only shows a prompt.
    if (chosen.isEmpty()) {
        FrameMessageBox(services_, this, BuilderString(strings::builder::kWizardSelectTextToRemove),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    const int row = list_->row(chosen.front());
    filling_ = true;
    // takeItem detaches the line from the list, and delete frees it.
    delete list_->takeItem(row);
    list_->clearSelection();
    filling_ = false;
    // Forgotten before it is freed: a text added later may be given the same address.
    std::erase(found_, texts_[row].get());
    texts_.erase(texts_.begin() + row);
    // Removing the last text brings back the blank default text.
    if (texts_.empty()) {
        AddDefaultText();
        return;
    }
    // The last text becomes current, whichever row was removed. For example, removing row 0 of
    // three texts shows the text that was in row 2, which is now row 1.
    current_ = texts_.size() - 1;
    ShowCurrent();
}

void CWizardStep2CDlg::OnChangeFont() {
    CImageText& text = *texts_[current_];
    // The dialog edits the font and the text colour together. When it is cancelled, the text is
    // left unchanged.
    const std::optional<FontChoice> chosen = ChooseFont(services_, {text.font, text.text_colour}, this);
    if (!chosen) return;
    text.font = chosen->font;
    text.text_colour = chosen->colour;
    // ShowCurrent is used rather than ShowLook, so a newly chosen white on a transparent
    // background still turns black.
    ShowCurrent();
}

void CWizardStep2CDlg::OnChooseColour() {
    CImageText& text = *texts_[current_];
    const std::optional<ColorRef> chosen = ChooseColour(services_, text.background_colour, this);
    if (!chosen) return;
    text.background_colour = *chosen;
    // A background colour changes only the look, so ShowLook is enough.
    ShowLook();
}

void CWizardStep2CDlg::OnBackgroundMode(bool opaque) {
    texts_[current_]->opaque = opaque ? 1 : 0;
    // ShowCurrent rechecks the radio button, sets whether the colour button is enabled and applies
    // the white-on-transparent rule.
    ShowCurrent();
}

void CWizardStep2CDlg::reject() {
    // When the answer is No, the dialog stays open and keeps its texts.
    if (ConfirmExitWizard(services_, this)) Finish(kWizardCancel);
}

void CWizardStep2CDlg::Finish(int result) {
    // The record is refilled before done(), so it is already complete when the caller sees the
    // result.
    GiveBack(result);
    QDialog::done(result);
}

void CWizardStep2CDlg::GiveBack(int result) {
    // The flag is set first, so the destructor never gives back twice.
    given_back_ = true;
    auto& record = settings_.TextObjects;
    record.clear();
    if (result == kWizardCancel) {
        // The texts found on opening, in their order, less those removed; texts added here are dropped.
        for (const CImageText* found : found_) {
            for (auto& text : texts_) {
                // The nested loops keep found_'s order. Each address appears once in texts_, so
                // each text is moved at most once.
                if (text.get() == found) record.push_back(std::move(text));
            }
        }
    } else {
        for (auto& text : texts_) {
            // For example, the texts "Hi", "" and "Bye" return two texts on Next and three on
            // Previous.
            if (result == kWizardNext && text->text.empty()) continue;
            record.push_back(std::move(text));
        }
    }
    // This frees whatever was not moved back, such as texts added during the visit on Cancel. It
    // also leaves current() null.
    texts_.clear();
    current_ = 0;
}

}  // namespace skenvara
