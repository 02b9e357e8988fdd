/*
 * Implements step 3's property pages, one per sequence kind, which edit through the step-3 dialog
 * and its list. Each page owns a settings panel whose `changed` signal calls TakeChange.
 * TakeChange reads the controls into the dialog's template for that kind, copies the template into
 * the edit buffer and has the dialog store it. Apply pushes the buffer onto a multiple selection
 * of the same kind. AddSequences opens the kind's insert dialog and appends one new sequence per
 * chosen object. Subclasses supply the panel, the insert dialog and how a chosen object is copied
 * into a sequence.
 */
#include "builder/wizard/pages/wizard_property_pages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/wizard/pages/insert_sequence_dlgs.h"
#include "builder/wizard/pages/sequence_settings_panel.h"
#include "builder/wizard/pages/wizard_step3_dlg.h"
#include "resources/string_ids.h"

namespace skenvara {

CWizardPropertyPage::CWizardPropertyPage(CWizardStep3Dlg& dialog, SequenceKind kind, QWidget* parent)
    : QWidget(parent),
      dialog_(dialog),
      kind_(kind),
      add_(new QPushButton(tr("&Add sequence(s)"), this)),
      apply_(new QPushButton(tr("Appl&y to selection"), this)) {
    // These buttons are found by name rather than by a WithControlId number.
    add_->setObjectName(QStringLiteral("addSequences"));
    apply_->setObjectName(QStringLiteral("applyToSelection"));
    // With autoDefault off, Enter never presses these buttons while they have focus.
    for (QPushButton* b : {add_, apply_}) b->setAutoDefault(false);
    connect(add_, &QPushButton::clicked, this, &CWizardPropertyPage::AddSequences);
    connect(apply_, &QPushButton::clicked, this, &CWizardPropertyPage::Apply);
}

void CWizardPropertyPage::Assemble(QWidget* settings) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settings);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(apply_);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void CWizardPropertyPage::OnSetActive() {
    // A sequence of another kind can stay edited with no line selected (its line toggled off with Ctrl):
    // this page's changes must not turn it into a sequence of this page's kind.
    const CWizardSequence* edited = dialog_.edited();
    // The selection is also cleared when the first selected line is of another kind.
    if (!dialog_.FirstSelectedIs(kind_) || (edited && edited->GetKind() != kind_)) dialog_.DeselectAll();
}

void CWizardPropertyPage::TakeChange() {
    // The template is updated first, the buffer follows it, and only then does the dialog store
    // the buffer.
    CWizardSequence& own = dialog_.sequence_template(kind_);
    ReadControls(own);
    dialog_.edit_buffer().CopyFrom(own);
    dialog_.Store();
}

void CWizardPropertyPage::Apply() {
    // With no line or a single line selected, the user gets a message and nothing changes.
    if (dialog_.SelectedCount() <= 1) {
        FrameMessageBox(dialog_.services(), this, BuilderString(strings::builder::kSelectSameTypeSequences),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The buffer must hold a sequence of this page's kind, or the settings are not applied.
    if (dialog_.edit_buffer().GetKind() != kind_) {
        FrameMessageBox(dialog_.services(), this, BuilderString(strings::builder::kSequencesNotCompatible),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The current controls reach the buffer before the dialog applies it to the selection.
    TakeChange();
    dialog_.ApplySettingsToSelection();
}

void CWizardPropertyPage::AddSequences() {
    // The insert dialog is given the edit buffer, so it starts from the settings on this page.
    TakeChange();
    dialog_.RebuildList();
    const std::unique_ptr<InsertSequenceDlg> insert = MakeInsertDialog(dialog_.edit_buffer());
    // Cancel adds nothing and leaves the selection as it was.
    if (insert->exec() != QDialog::Accepted) return;
    dialog_.DeselectAll();
    // One sequence is made per chosen index, in the order given. SetKind after CopyFrom gives it
    // this page's kind whatever the copy brought.
    for (int index : insert->chosen()) {
        auto sequence = std::make_unique<CWizardSequence>(kind_);
        sequence->CopyFrom(insert->sequence_template());
        sequence->SetKind(kind_);
        AdoptObject(*sequence, index);
        dialog_.AppendSequence(std::move(sequence));
    }
    // The list scrolls to its last line, where the appended sequences end. An empty list is
    // skipped.
    if (QListWidget* list = dialog_.list(); list->count() > 0)
        list->scrollToItem(list->item(list->count() - 1));
}

VisualPropertyPage::VisualPropertyPage(CWizardStep3Dlg& dialog, SequenceKind kind, QWidget* parent)
    : CWizardPropertyPage(dialog, kind, parent),
      panel_(new SequenceSettingsPanel(kind, /*insert_wording=*/false, this)) {
    Assemble(panel_);
    connect(panel_, &SequenceSettingsPanel::changed, this, &VisualPropertyPage::TakeChange);
}

void VisualPropertyPage::UpdateControls() {
    const CWizardSequence& own = dialog_.sequence_template(kind());
    panel_->Fill(own);
    // The URL shown is that of the template's object.
    panel_->SetUrl(own.ImageText.url);
}

void VisualPropertyPage::ReadControls(CWizardSequence& sequence) {
    panel_->Read(sequence);
}

void VisualPropertyPage::AdoptObject(CWizardSequence& sequence, int index) {
    const auto& objects =
        kind() == kSequenceText ? dialog_.settings().TextObjects : dialog_.settings().ImageObjects;
    // at() throws std::out_of_range for an index past the object list.
    sequence.ImageText.CopyFrom(*objects.at(static_cast<size_t>(index)));
}

CWizardPropertyPageImage::CWizardPropertyPageImage(CWizardStep3Dlg& dialog, QWidget* parent)
    : VisualPropertyPage(dialog, kSequenceImage, parent) {}

std::unique_ptr<InsertSequenceDlg> CWizardPropertyPageImage::MakeInsertDialog(
    const CWizardSequence& settings) {
    return std::make_unique<CInsertImageSequenceDlg>(dialog_.services(), dialog_.settings().ImageObjects,
                                                     settings, this);
}

CWizardPropertyPageText::CWizardPropertyPageText(CWizardStep3Dlg& dialog, QWidget* parent)
    : VisualPropertyPage(dialog, kSequenceText, parent) {}

std::unique_ptr<InsertSequenceDlg> CWizardPropertyPageText::MakeInsertDialog(
    const CWizardSequence& settings) {
    return std::make_unique<CInsertTextSequenceDlg>(dialog_.services(), dialog_.settings().TextObjects,
                                                    settings, this);
}

CWizardPropertyPageMedia::CWizardPropertyPageMedia(CWizardStep3Dlg& dialog, QWidget* parent)
    : CWizardPropertyPage(dialog, kSequenceMedia, parent), panel_(new MediaSettingsPanel(false, this)) {
    Assemble(panel_);
    connect(panel_, &MediaSettingsPanel::changed, this, &CWizardPropertyPageMedia::TakeChange);
}

void CWizardPropertyPageMedia::UpdateControls() {
    const CWizardSequence& own = dialog_.sequence_template(kSequenceMedia);
    panel_->Fill(own);
    panel_->SetUrl(own.Media.url);
    // With `midi_keeps` true, a MIDI object leaves the position controls in their current state.
    panel_->EnableForMediaKind(own.Media.kind, /*midi_keeps=*/true);
}

void CWizardPropertyPageMedia::ReadControls(CWizardSequence& sequence) {
    panel_->Read(sequence);
}

std::unique_ptr<InsertSequenceDlg> CWizardPropertyPageMedia::MakeInsertDialog(
    const CWizardSequence& settings) {
    return std::make_unique<CInsertMediaSequenceDlg>(dialog_.services(), dialog_.settings().MediaObjects,
                                                     settings, this);
}

void CWizardPropertyPageMedia::AdoptObject(CWizardSequence& sequence, int index) {
    // at() throws std::out_of_range for an index past the media list.
    sequence.Media.CopyFrom(*dialog_.settings().MediaObjects.at(static_cast<size_t>(index)));
}

CWizardPropertyPageEmpty::CWizardPropertyPageEmpty(QWidget* parent) : QWidget(parent) {}

}  // namespace skenvara
