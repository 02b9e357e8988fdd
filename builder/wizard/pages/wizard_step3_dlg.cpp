/*
 * Runs the wizard's sequence step. A tab sheet of property pages edits one sequence at a time, and
 * a list shows every sequence in sequences_, each line holding its sequence's address in
 * Qt::UserRole. Mouse and key input on the list goes through SequenceListWidget to OnListClick.
 * OnListClick selects only compatible lines and makes a single clicked line the edited one.
 * EditSequence loads that sequence into buffer_ and its kind's template and refreshes the matching
 * page; Store copies buffer_ back and redraws the lines. Moves reorder only the list, so
 * RebuildList sorts sequences_ into list order before a preview or a close.
 */
#include "builder/wizard/pages/wizard_step3_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_map>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/dialogs/media/media_hosts.h"
#include "builder/wizard/pages/column_list_widget.h"
#include "builder/wizard/pages/preview_sequence_dlg.h"
#include "builder/wizard/pages/sequence_settings_panel.h"
#include "builder/wizard/pages/wizard_page.h"
#include "builder/wizard/pages/wizard_property_pages.h"
#include "builder/wizard/wizard_controller.h"
#include "builder/wizard/wizard_messages.h"
#include "resources/string_ids.h"

namespace skenvara {

// The list's own mouse and keys: selecting follows the compatibility rules of the dialog, so the view's
// own selection behaviour is kept out.
class SequenceListWidget : public ColumnListWidget {
public:
    SequenceListWidget(CWizardStep3Dlg& dialog, QWidget* parent)
        : ColumnListWidget(kColumnWidth, parent), dialog_(dialog) {
        // Multi-selection lets OnListClick mark several lines itself. The view's own press
        // handling never runs.
        setSelectionMode(QAbstractItemView::MultiSelection);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Other buttons are swallowed without changing the selection.
        if (event->button() != Qt::LeftButton) return;
        // A click below the last line passes -1, which OnListClick treats as Deselect all.
        const QModelIndex index = indexAt(event->position().toPoint());
        dialog_.OnListClick(index.isValid() ? index.row() : -1, event->modifiers());
    }
    // A double click counts as another press, so it only reselects.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    // Dragging and releasing cannot extend the selection the way the view's defaults would.
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    // Arrow, Home and End act like a plain click on the target line, selecting it alone. Modifiers
    // are not passed on.
    void keyPressEvent(QKeyEvent* event) override {
        const int row = currentRow();
        int next = -1;
        switch (event->key()) {
            case Qt::Key_Up:
                next = row - 1;
                break;
            case Qt::Key_Down:
                next = row + 1;
                break;
            case Qt::Key_Home:
                next = 0;
                break;
            case Qt::Key_End:
                next = count() - 1;
                break;
            default:
                // Ignored keys propagate to the parent widget, so dialog shortcuts still work.
                event->ignore();
                return;
        }
        // Targets outside the list are dropped. For example, Up on row 0 gives -1, while Down with
        // no current row (-1) gives row 0, which is valid.
        if (next >= 0 && next < count()) dialog_.OnListClick(next, Qt::NoModifier);
    }

private:
    static constexpr int kColumnWidth = 470;
    CWizardStep3Dlg& dialog_;
};

namespace {

// Returns the message box's button result. Tell discards it.
int Ask(BuilderServices& services, QWidget* parent, int id, MessageIcon icon, MessageButtons buttons) {
    return FrameMessageBox(services, parent, BuilderString(id), icon, buttons);
}

void Tell(BuilderServices& services, QWidget* parent, int id) {
    Ask(services, parent, id, MessageIcon::Exclamation, MessageButtons::Ok);
}

std::string DescribeLine(const CWizardSequence& s) {
    std::string line;
    s.Describe(line);
    return line;
}

}  // namespace

// Lines can share a selection only when they have the same kind and, for media, the same media
// kind, or otherwise the same UseMove. For example, two image sequences that differ in UseMove are
// incompatible.
bool SequencesCompatible(const CWizardSequence& a, const CWizardSequence& b) {
    if (a.GetKind() != b.GetKind()) return false;
    if (a.GetKind() == kSequenceMedia) return a.Media.kind == b.Media.kind;
    return a.UseMove == b.UseMove;
}

CWizardStep3Dlg::CWizardStep3Dlg(BuilderServices& services, WizardHost& host, WizardMakeSettings& settings,
                                 WizardSequenceList& sequences, QWidget* parent)
    : QDialog(parent),
      services_(services),
      host_(host),
      settings_(settings),
      sequences_(sequences),
      sheet_(new QTabWidget(this)),
      list_(WithControlId(new SequenceListWidget(*this, this), 1254)) {
    setWindowTitle(tr("Wizard - Step 3: Creating Action Sequences"));
    // There is one template per kind, and EditSequence refreshes the matching template.
    for (SequenceKind kind : {kSequenceImage, kSequenceMedia, kSequenceText})
        templates_[kind] = std::make_unique<CWizardSequence>(kind);

    const auto& texts = settings_.TextObjects;
    // A lone empty text, like the blank one the text page starts with, gets no Text tab.
    const bool one_empty_text = texts.size() == 1 && texts[0]->text.empty();
    if (settings_.UseImages && !settings_.ImageObjects.empty())
        sheet_->addTab(new CWizardPropertyPageImage(*this, sheet_), tr("Images"));
    if (settings_.UseMedia && !settings_.MediaObjects.empty())
        sheet_->addTab(new CWizardPropertyPageMedia(*this, sheet_), tr("Media/Flash"));
    if (settings_.UseTexts && !texts.empty() && !one_empty_text)
        sheet_->addTab(new CWizardPropertyPageText(*this, sheet_), tr("Text messages"));
    // When no kind has objects, a placeholder tab keeps the sheet from being empty.
    if (sheet_->count() == 0) sheet_->addTab(new CWizardPropertyPageEmpty(sheet_), tr("Empty sequence list"));
    for (int i = 0; i < sheet_->count(); ++i)
        if (auto* page = qobject_cast<CWizardPropertyPage*>(sheet_->widget(i))) page->UpdateControls();
    // Switching tabs lets the newly shown page refresh itself through OnSetActive.
    connect(sheet_, &QTabWidget::currentChanged, this, [this](int index) {
        if (auto* page = qobject_cast<CWizardPropertyPage*>(sheet_->widget(index))) page->OnSetActive();
    });

    for (const auto& s : sequences_) {
        auto* item = new QListWidgetItem(QString::fromStdString(DescribeLine(*s)), list_);
        // The raw address stays valid because sequences_ owns the sequence. Every line-removing
        // path also erases or clears the sequences involved.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(s.get())));
    }

    auto* remove = WizardButton(tr("Re&move seq."), 1211, this);
    auto* up = WizardButton(tr("Move &up"), 1232, this);
    auto* down = WizardButton(tr("Move &down"), 1233, this);
    auto* preview = WizardButton(tr("Pre&view seq."), 1242, this);
    auto* select_all = WizardButton(tr("&Select all"), 1325, this);
    auto* deselect_all = WizardButton(tr("D&eselect all"), 1326, this);
    auto* help = WizardButton(tr("&Help"), 1284, this);
    auto* preview_ss = WizardButton(tr("Preview SS"), 4, this);
    auto* previous = WizardButton(tr("<< &Previous "), 3, this);
    auto* finish = WizardButton(tr("&Finish/Make"), 1354, this);
    auto* cancel = WizardButton(tr("Cancel"), 2, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(sheet_, 0, 0, 1, 2);
    layout->addWidget(list_, 1, 0);
    auto* list_buttons = new QVBoxLayout;
    for (QPushButton* b : {remove, up, down, preview, select_all, deselect_all}) list_buttons->addWidget(b);
    list_buttons->addStretch();
    layout->addLayout(list_buttons, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addWidget(preview_ss);
    bottom->addStretch();
    for (QPushButton* b : {previous, finish, cancel}) bottom->addWidget(b);
    layout->addLayout(bottom, 2, 0, 1, 2);

    connect(remove, &QPushButton::clicked, this, &CWizardStep3Dlg::RemoveSelected);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(true); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(false); });
    connect(preview, &QPushButton::clicked, this, &CWizardStep3Dlg::PreviewSequence);
    connect(select_all, &QPushButton::clicked, this, &CWizardStep3Dlg::SelectAllCompatible);
    connect(deselect_all, &QPushButton::clicked, this, &CWizardStep3Dlg::DeselectAll);
    connect(help, &QPushButton::clicked, this,
            [this] { OpenWizardHelp(services_, this, QStringLiteral("wizard_step3.html")); });
    connect(preview_ss, &QPushButton::clicked, this, &CWizardStep3Dlg::PreviewScreenSaver);
    connect(previous, &QPushButton::clicked, this, &CWizardStep3Dlg::Previous);
    connect(finish, &QPushButton::clicked, this, &CWizardStep3Dlg::Finish);
    connect(cancel, &QPushButton::clicked, this, &CWizardStep3Dlg::reject);
}

CWizardStep3Dlg::~CWizardStep3Dlg() = default;

CWizardSequence* CWizardStep3Dlg::SequenceAt(int row) const {
    const QListWidgetItem* item = list_->item(row);
    // Returns null for a row out of range.
    return item ? reinterpret_cast<CWizardSequence*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

int CWizardStep3Dlg::FirstSelectedRow() const {
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected()) return row;
    return -1;
}

int CWizardStep3Dlg::SelectedCount() const {
    int n = 0;
    for (int row = 0; row < list_->count(); ++row) n += list_->item(row)->isSelected();
    return n;
}

bool CWizardStep3Dlg::FirstSelectedIs(SequenceKind kind) const {
    const int row = FirstSelectedRow();
    // Also true when nothing is selected.
    return row < 0 || SequenceAt(row)->GetKind() == kind;
}

void CWizardStep3Dlg::RedrawLines() {
    for (int row = 0; row < list_->count(); ++row)
        list_->item(row)->setText(QString::fromStdString(DescribeLine(*SequenceAt(row))));
}

void CWizardStep3Dlg::Store() {
    // The buffer holds another kind when the edited line's kind has no page (its objects were dropped in
    // an earlier step): the shown page's values are not for it.
    if (edited_ && edited_->GetKind() == buffer_.GetKind()) edited_->CopyFrom(buffer_);
    // Every line is redrawn, so the edited values show at once.
    RedrawLines();
}

void CWizardStep3Dlg::EditSequence(CWizardSequence* sequence) {
    edited_ = sequence;
    // A null sequence stops editing, and later Store calls then write nothing.
    if (!sequence) return;
    templates_[sequence->GetKind()]->CopyFrom(*sequence);
    buffer_.CopyFrom(*sequence);
    for (int i = 0; i < sheet_->count(); ++i) {
        auto* page = qobject_cast<CWizardPropertyPage*>(sheet_->widget(i));
        if (page && page->kind() == sequence->GetKind()) page->UpdateControls();
    }
}

void CWizardStep3Dlg::ActivatePage(SequenceKind kind) {
    for (int i = 0; i < sheet_->count(); ++i) {
        auto* page = qobject_cast<CWizardPropertyPage*>(sheet_->widget(i));
        if (!page || page->kind() != kind) continue;
        page->UpdateControls();
        // setCurrentIndex does not emit currentChanged for the tab that is already current, so
        // OnSetActive is called directly in that case. A kind without a page does nothing.
        if (sheet_->currentIndex() == i)
            page->OnSetActive();
        else
            sheet_->setCurrentIndex(i);
        return;
    }
}

// Adds the line to the current selection without clearing others, and makes it the edited
// sequence. SelectAllCompatible relies on this.
void CWizardStep3Dlg::SelectLine(int row) {
    QListWidgetItem* item = list_->item(row);
    if (!item) return;
    item->setSelected(true);
    // NoUpdate moves the current item without altering the selection just made.
    list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    list_->setFocus();
    EditSequence(SequenceAt(row));
    ActivatePage(SequenceAt(row)->GetKind());
    Store();
}

void CWizardStep3Dlg::DeselectAll() {
    list_->clearSelection();
    EditSequence(nullptr);
}

void CWizardStep3Dlg::ApplySettingsToSelection() {
    // Each selected line takes buffer_'s settings for its own kind. OnListClick keeps the
    // selection compatible.
    for (int row = 0; row < list_->count(); ++row) {
        if (!list_->item(row)->isSelected()) continue;
        CWizardSequence* s = SequenceAt(row);
        buffer_.CopySettingsTo(*s, s->GetKind());
    }
    RedrawLines();
}

void CWizardStep3Dlg::AppendSequence(std::unique_ptr<CWizardSequence> sequence) {
    // The line takes the address before the unique_ptr moves into sequences_. The move does not
    // change that address.
    auto* item = new QListWidgetItem(QString::fromStdString(DescribeLine(*sequence)), list_);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(sequence.get())));
    sequences_.push_back(std::move(sequence));
    SelectLine(list_->count() - 1);
}

void CWizardStep3Dlg::RebuildList() {
    std::unordered_map<const CWizardSequence*, int> order;
    // For example, after a line is moved up, the rows read A, C, B. The map becomes A→0, C→1, B→2,
    // and sequences_ [A, B, C] sorts to [A, C, B].
    for (int row = 0; row < list_->count(); ++row) order[SequenceAt(row)] = row;
    std::stable_sort(sequences_.begin(), sequences_.end(), [&order](const auto& a, const auto& b) {
        return order.at(a.get()) < order.at(b.get());
    });
}

void CWizardStep3Dlg::OnListClick(int row, Qt::KeyboardModifiers modifiers) {
    if (row < 0) {
        DeselectAll();
        list_->setFocus();
        return;
    }
    CWizardSequence* clicked = SequenceAt(row);
    // The anchor is the first selected row, or the last selected one when the click lands on the
    // first. For example, with rows 2 and 5 selected, Shift on row 2 gives the range 2 to 5. Only
    // lines in the range that are compatible with the anchor stay selected, and the edited
    // sequence does not change.
    if (modifiers & Qt::ShiftModifier) {
        int anchor = FirstSelectedRow();
        if (anchor == row) {
            for (int r = list_->count() - 1; r >= 0; --r)
                if (list_->item(r)->isSelected()) {
                    anchor = r;
                    break;
                }
        }
        // With nothing selected, a Shift click falls through to a plain click.
        if (anchor >= 0) {
            const CWizardSequence& reference = *SequenceAt(anchor);
            const int lo = std::min(anchor, row), hi = std::max(anchor, row);
            for (int r = 0; r < list_->count(); ++r)
                list_->item(r)->setSelected(r >= lo && r <= hi &&
                                            SequencesCompatible(reference, *SequenceAt(r)));
            list_->setCurrentItem(list_->item(row), QItemSelectionModel::NoUpdate);
            return;
        }
    } else if (modifiers & Qt::ControlModifier) {
        QListWidgetItem* item = list_->item(row);
        // Deselecting is always allowed. Selecting is refused if any other selected line is
        // incompatible; for example, Ctrl on a media line while an image line is selected leaves
        // it unselected.
        bool select = !item->isSelected();
        for (int r = 0; select && r < list_->count(); ++r)
            if (r != row && list_->item(r)->isSelected() && !SequencesCompatible(*SequenceAt(r), *clicked))
                select = false;
        item->setSelected(select);
        list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        return;
    }
    // A plain click selects this line alone, loads it for editing and shows its page.
    list_->clearSelection();
    list_->item(row)->setSelected(true);
    list_->setCurrentItem(list_->item(row), QItemSelectionModel::NoUpdate);
    EditSequence(clicked);
    ActivatePage(clicked->GetKind());
    Store();
    list_->setFocus();
}

void CWizardStep3Dlg::SelectAllCompatible() {
    if (list_->count() == 0) return;
    // The reference is the first selected line, or row 0 when nothing is selected.
    const int first = std::max(FirstSelectedRow(), 0);
    const CWizardSequence& reference = *SequenceAt(first);
    for (int row = 0; row < list_->count(); ++row)
        if (SequencesCompatible(reference, *SequenceAt(row))) SelectLine(row);
    ActivatePage(reference.GetKind());
    SelectLine(first);
}

void CWizardStep3Dlg::RemoveSelected() {
    if (FirstSelectedRow() < 0) {
        Tell(services_, this, strings::builder::kSelectItemToRemove);
        return;
    }
    if (Ask(services_, this, strings::builder::kConfirmDeleteItems, MessageIcon::Question,
            MessageButtons::YesNo) != IDYES)
        return;
    // Editing stops first, so no later Store writes into a sequence freed below.
    EditSequence(nullptr);
    // Rows are visited bottom-up, so removing one never shifts a row still to be checked.
    for (int row = list_->count() - 1; row >= 0; --row) {
        if (!list_->item(row)->isSelected()) continue;
        const CWizardSequence* gone = SequenceAt(row);
        delete list_->takeItem(row);
        std::erase_if(sequences_, [gone](const auto& s) { return s.get() == gone; });
    }
}

void CWizardStep3Dlg::MoveSelected(bool up) {
    const int selected = SelectedCount();
    // With several lines selected, Move does nothing and shows no prompt.
    if (selected > 1) return;
    if (selected == 0) {
        Tell(services_, this, strings::builder::kSelectItemToMove);
        return;
    }
    const int row = FirstSelectedRow();
    if (up && row == 0) {
        Tell(services_, this, strings::builder::kCannotMoveFirstUp);
        return;
    }
    if (!up && row == list_->count() - 1) {
        Tell(services_, this, strings::builder::kCannotMoveLastDown);
        return;
    }
    const int to = up ? row - 1 : row + 1;
    list_->clearSelection();
    // Only the list changes order here. sequences_ follows once RebuildList runs.
    list_->insertItem(to, list_->takeItem(row));
    // The selection was cleared, so the moved line ends up selected alone and being edited.
    SelectLine(to);
    list_->scrollToItem(list_->item(to));
}

void CWizardStep3Dlg::PreviewSequence() {
    const int row = FirstSelectedRow();
    if (row < 0) {
        Tell(services_, this, strings::builder::kSelectItemToPreview);
        return;
    }
    const CWizardSequence& s = *SequenceAt(row);
    // AVI and Flash media use the media preview. Other media kinds, and images and text, use
    // CPreviewSequenceDlg with just one of its two sources.
    if (s.GetKind() == kSequenceMedia && (s.Media.kind == kMediaAvi || s.Media.kind == kMediaFlash)) {
        PreviewMedia(services_, s.Media, this);
        return;
    }
    const bool media = s.GetKind() == kSequenceMedia;
    CPreviewSequenceDlg preview(services_, media ? nullptr : &s.ImageText, media ? &s.Media : nullptr, this);
    preview.exec();
}

void CWizardStep3Dlg::PreviewScreenSaver() {
    // Store and RebuildList run first, so the preview uses the latest page values and the list's
    // order.
    Store();
    RebuildList();
    CWizardSequenceArray list;
    for (const auto& s : sequences_) list.push_back(s.get());
    CWizardController controller(host_, nullptr);
    // Any nonzero RepeatForever counts as true.
    host_.PreviewScript(controller.GeneratePreviewScript(list, settings_.RepeatForever != 0));
}

void CWizardStep3Dlg::Finish() {
    if (Ask(services_, this, strings::builder::kConfirmFinishWizard, MessageIcon::Question,
            MessageButtons::YesNo) != IDYES)
        return;
    // The edited values are stored and sequences_ matches the list before the wizard reads them.
    Store();
    RebuildList();
    // The open scene stays for the wizard's New, which asks about it.
    done(kWizardNext);
}

void CWizardStep3Dlg::Previous() {
    // The sequences are kept in list order for a later return to this step.
    Store();
    RebuildList();
    done(kWizardPrevious);
}

void CWizardStep3Dlg::reject() {
    if (!ConfirmExitWizard(services_, this)) return;
    // The list is emptied before sequences_ is cleared, so no line keeps an address whose sequence
    // has been freed. Cancel discards every sequence.
    RebuildList();
    EditSequence(nullptr);
    list_->clear();
    sequences_.clear();
    done(kWizardCancel);
}

}  // namespace skenvara
