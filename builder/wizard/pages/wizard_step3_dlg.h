#pragma once
// Step 3 of the sequence wizard: the ordered list of sequences with its buttons, and above it a sheet
// with one page per kind of content. exec() gives kWizardNext for "&Finish/Make", kWizardCancel and
// kWizardPrevious; the list goes back into `sequences` in the order the user left it.
#include <QDialog>
#include <string>

#include "builder/wizard/wizard_host.h"

class QListWidget;
class QTabWidget;

namespace skenvara {

class BuilderServices;

class CWizardPropertyPage;

class CWizardStep3Dlg : public QDialog {
    Q_OBJECT
public:
    CWizardStep3Dlg(BuilderServices& services, WizardHost& host, WizardMakeSettings& settings,
                    WizardSequenceList& sequences, QWidget* parent = nullptr);
    ~CWizardStep3Dlg() override;

    // What the pages use.
    BuilderServices& services() const { return services_; }
    WizardMakeSettings& settings() { return settings_; }
    CWizardSequence& sequence_template(SequenceKind kind) { return *templates_[kind]; }
    CWizardSequence& edit_buffer() { return buffer_; }
    // Copies the edit buffer into the sequence being edited, if any, and redraws the lines.
    void Store();
    // Makes `sequence` (null: none) the one being edited, its values the template of its kind.
    void EditSequence(CWizardSequence* sequence);
    void ActivatePage(SequenceKind kind);
    // Selects and focuses the line, edits its sequence, activates its page and stores.
    void SelectLine(int row);
    void DeselectAll();
    // The edit buffer's settings of each selected line's kind into its sequence.
    void ApplySettingsToSelection();
    // True when nothing is selected.
    bool FirstSelectedIs(SequenceKind kind) const;
    int SelectedCount() const;
    // Appends a line for `sequence` (now owned by the list) and selects it.
    void AppendSequence(std::unique_ptr<CWizardSequence> sequence);
    // Puts the sequence list into the lines' order.
    void RebuildList();

    QTabWidget* sheet() const { return sheet_; }
    QListWidget* list() const { return list_; }
    CWizardSequence* edited() const { return edited_; }

    void reject() override;

private:
    friend class SequenceListWidget;
    void OnListClick(int row, Qt::KeyboardModifiers modifiers);
    CWizardSequence* SequenceAt(int row) const;
    int FirstSelectedRow() const;
    void RedrawLines();
    void SelectAllCompatible();
    void RemoveSelected();
    void MoveSelected(bool up);
    void PreviewSequence();
    void PreviewScreenSaver();
    void Finish();
    void Previous();

    BuilderServices& services_;
    WizardHost& host_;
    WizardMakeSettings& settings_;
    WizardSequenceList& sequences_;
    std::unique_ptr<CWizardSequence> templates_[3];
    CWizardSequence buffer_{kSequenceImage};
    CWizardSequence* edited_ = nullptr;
    QTabWidget* sheet_;
    QListWidget* list_;
};

// Whether two sequences may be selected together: the same kind and, for images and texts, the same
// mode; for media, the same media kind.
bool SequencesCompatible(const CWizardSequence& a, const CWizardSequence& b);

}  // namespace skenvara
