/*
 * Builds the dialogs that insert new wizard sequences. The base class owns the object list, the
 * shared template, the common buttons and Add. Each subclass builds its settings panel and the
 * widget beside the list, calls Assemble, fills the panel from the template, then calls FillList.
 * It also reads the panel back into template_ on every change. A move of the current line calls
 * the subclass's ShowCurrent, and a selection change calls its ShowUrl. Add collects the selected
 * rows into chosen_ and accepts only when at least one row is selected.
 */
#include "builder/wizard/pages/insert_sequence_dlgs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/controls/image_preview_ctrl.h"
#include "builder/wizard/pages/preview_sequence_dlg.h"
#include "builder/wizard/pages/sequence_settings_panel.h"
#include "engine/commands/media.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// A text's lines on one list line.
QString OneLine(const std::string& text) {
    QString line = QString::fromStdString(text);
    // Each carriage return and line feed becomes a space, so "a\r\nb" is listed as "a  b" with two
    // spaces.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

}  // namespace

InsertSequenceDlg::InsertSequenceDlg(BuilderServices& services, const QString& title, SequenceKind kind,
                                     const CWizardSequence& settings, QWidget* parent)
    : QDialog(parent),
      template_(kind),
      services_(services),
      list_(WithControlId(new QListWidget(this), 1235)) {
    setWindowTitle(title);
    // The caller's settings are copied and then the kind is forced, so a template of another kind
    // still yields sequences of this dialog's kind.
    template_.CopyFrom(settings);
    template_.SetKind(kind);
    // Extended selection lets one Add make several sequences.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void InsertSequenceDlg::Assemble(QWidget* settings, QWidget* beside_list) {
    auto* add = WizardButton(tr("&Add"), 1, this);
    auto* add_all = WizardButton(tr("A&dd all"), 1322, this);
    auto* select_all = WizardButton(tr("&Select all"), 1325, this);
    auto* deselect_all = WizardButton(tr("D&eselect all"), 1326, this);
    auto* cancel = WizardButton(tr("&Cancel"), 2, this);
    // Enter presses Add.
    add->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(list_, 0, 0);
    // beside_list may be null, which leaves column 1 empty.
    if (beside_list) layout->addWidget(beside_list, 0, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, add_all, select_all, deselect_all, cancel}) buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2);
    // The settings span all three columns below the list.
    layout->addWidget(settings, 1, 0, 1, 3);

    connect(add, &QPushButton::clicked, this, &InsertSequenceDlg::Add);
    // Add all selects every line first, so Add's empty check fails only when the list itself is
    // empty.
    connect(add_all, &QPushButton::clicked, this, [this] {
        list_->selectAll();
        Add();
    });
    connect(select_all, &QPushButton::clicked, list_, &QListWidget::selectAll);
    connect(deselect_all, &QPushButton::clicked, list_, &QListWidget::clearSelection);
    connect(cancel, &QPushButton::clicked, this, &InsertSequenceDlg::reject);
    // currentRowChanged reports -1 when no line is current, and that row is skipped.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ShowCurrent(row);
    });
    // ShowUrl is given the current row but decides by how many lines are selected, so it runs
    // again on every selection change.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ShowUrl(list_->currentRow()); });
}

void InsertSequenceDlg::FillList(const QStringList& lines) {
    list_->addItems(lines);
    // On an empty list no line is made current, and the preview and URL are left as they were.
    if (list_->count() == 0) return;
    list_->setCurrentRow(0);
    // ShowCurrent and ShowUrl are also called directly, besides the signals Assemble connected, so
    // the first object is shown even if setCurrentRow emits nothing.
    ShowCurrent(0);
    ShowUrl(0);
}

// Returns the lowest selected row, or -1 when nothing is selected.
int InsertSequenceDlg::FirstSelected() const {
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected()) return row;
    return -1;
}

void InsertSequenceDlg::Add() {
    // Playing stops before the selection is read, whether or not Add then accepts.
    StopPlaying();
    // chosen_ is cleared so that a retry after an empty selection keeps no earlier rows. The rows
    // are gathered in ascending order.
    chosen_.clear();
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected()) chosen_.push_back(row);
    // With nothing selected, a message is shown and the dialog stays open.
    if (chosen_.empty()) {
        FrameMessageBox(services_, this, BuilderString(strings::builder::kSelectItemToMakeSequence),
                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    accept();
}

void InsertSequenceDlg::reject() {
    // Cancel, Escape and the close box all pass through here, so no test keeps playing after the
    // dialog closes.
    StopPlaying();
    QDialog::reject();
}

InsertVisualSequenceDlg::InsertVisualSequenceDlg(BuilderServices& services, const QString& title,
                                                 SequenceKind kind,
                                                 const std::vector<std::unique_ptr<CImageText>>& objects,
                                                 const CWizardSequence& settings, QWidget* parent)
    : InsertSequenceDlg(services, title, kind, settings, parent),
      panel_(new SequenceSettingsPanel(kind, /*insert_wording=*/true, this)),
      preview_(WithControlId(new CImagePreviewCtrl(this), 1099)) {
    auto* caption = new QLabel(this);
    preview_->SetCaptionLabel(caption);
    auto* preview_box = new QWidget(this);
    auto* preview_layout = new QVBoxLayout(preview_box);
    preview_layout->addWidget(preview_);
    preview_layout->addWidget(caption);
    Assemble(panel_, preview_box);

    QStringList lines;
    for (const auto& object : objects) {
        // Only plain pointers are kept, so the caller's objects must outlive the dialog.
        objects_.push_back(object.get());
        // A text sequence lists its text on one line, and an image sequence lists its display
        // name.
        lines << (kind == kSequenceText ? OneLine(object->text)
                                        : QString::fromStdString(object->display_name));
    }
    // The panel is filled before FillList, so the URL that ShowUrl sets for the first line is
    // written after Fill.
    panel_->Fill(template_);
    FillList(lines);
    // Each panel change is read back into template_, so sequence_template() holds the panel's
    // values when the dialog ends.
    connect(panel_, &SequenceSettingsPanel::changed, this, [this] { panel_->Read(template_); });
}

void InsertVisualSequenceDlg::ShowCurrent(int row) {
    // Rows outside objects_ are ignored.
    if (row < 0 || row >= static_cast<int>(objects_.size())) return;
    ShowWizardObject(preview_, *objects_[row], working_);
}

void InsertVisualSequenceDlg::ShowUrl(int row) {
    // A URL is shown only when exactly one line is selected. With two lines selected, the panel
    // gets an empty string.
    const bool one = list()->selectedItems().size() == 1;
    panel_->SetUrl(one && row >= 0 && row < static_cast<int>(objects_.size()) ? objects_[row]->url
                                                                              : std::string());
}

CInsertImageSequenceDlg::CInsertImageSequenceDlg(BuilderServices& services,
                                                 const std::vector<std::unique_ptr<CImageText>>& images,
                                                 const CWizardSequence& settings, QWidget* parent)
    : InsertVisualSequenceDlg(services, tr("Insert image sequence(s)"), kSequenceImage, images, settings,
                              parent) {}

CInsertTextSequenceDlg::CInsertTextSequenceDlg(BuilderServices& services,
                                               const std::vector<std::unique_ptr<CImageText>>& texts,
                                               const CWizardSequence& settings, QWidget* parent)
    : InsertVisualSequenceDlg(services, tr("Insert text sequence(s)"), kSequenceText, texts, settings,
                              parent) {}

CInsertMediaSequenceDlg::CInsertMediaSequenceDlg(BuilderServices& services,
                                                 const std::vector<std::unique_ptr<CMedia>>& media,
                                                 const CWizardSequence& settings, QWidget* parent)
    : InsertSequenceDlg(services, tr("Insert media/flash file(s)"), kSequenceMedia, settings, parent),
      panel_(new MediaSettingsPanel(/*insert_wording=*/true, this)),
      tester_(services) {
    // Test and Stop playing stand beside the list in place of a preview.
    auto* test = WizardButton(tr("&Test"), 1141, this);
    auto* stop = WizardButton(tr("St&op playing"), 1337, this);
    auto* playing = new QWidget(this);
    auto* playing_layout = new QVBoxLayout(playing);
    playing_layout->addWidget(test);
    playing_layout->addWidget(stop);
    playing_layout->addStretch();
    Assemble(panel_, playing);

    QStringList lines;
    for (const auto& m : media) {
        media_.push_back(m.get());
        lines << QString::fromStdString(m->display_name);
    }
    panel_->Fill(template_);
    FillList(lines);
    connect(panel_, &MediaSettingsPanel::changed, this, [this] { panel_->Read(template_); });
    connect(test, &QPushButton::clicked, this, &CInsertMediaSequenceDlg::Test);
    connect(stop, &QPushButton::clicked, this, &CInsertMediaSequenceDlg::StopPlaying);
}

void CInsertMediaSequenceDlg::StopPlaying() {
    tester_.StopAll();
}

void CInsertMediaSequenceDlg::ShowCurrent(int row) {
    if (row < 0 || row >= static_cast<int>(media_.size())) return;
    // MIDI is a sound like the others here: it takes no position.
    panel_->EnableForMediaKind(media_[row]->kind, /*midi_keeps=*/false);
}

void CInsertMediaSequenceDlg::ShowUrl(int row) {
    const bool one = list()->selectedItems().size() == 1;
    panel_->SetUrl(one && row >= 0 && row < static_cast<int>(media_.size()) ? media_[row]->url
                                                                            : std::string());
}

void CInsertMediaSequenceDlg::Test() {
    // Test plays the first selected line, not the current one, and does nothing when no line is
    // selected.
    const int row = FirstSelected();
    if (row < 0) return;
    // Stopping first means only one test plays at a time.
    tester_.StopAll();
    tester_.Play(*media_[row], this);
}

}  // namespace skenvara
