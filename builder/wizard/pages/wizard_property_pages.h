#pragma once
// The pages of step 3's sheet, one per content kind. Each shows and edits its kind's template in the
// step-3 dialog; every change goes at once into the sequence being edited. "&Add sequence(s)" makes new
// sequences through the kind's insert dialog and "A&pply to selection" copies the page's settings to the
// selected sequences.
#include <QWidget>
#include <memory>

#include "builder/wizard/wizard_sequence.h"

class QPushButton;

namespace skenvara {

class CWizardStep3Dlg;
class InsertSequenceDlg;
class MediaSettingsPanel;
class SequenceSettingsPanel;

class CWizardPropertyPage : public QWidget {
    Q_OBJECT
public:
    SequenceKind kind() const { return kind_; }
    // The controls from the kind's template, the page in the template's mode.
    virtual void UpdateControls() = 0;
    // The page became the sheet's active page.
    void OnSetActive();

    QPushButton* add_button() const { return add_; }
    QPushButton* apply_button() const { return apply_; }

protected:
    CWizardPropertyPage(CWizardStep3Dlg& dialog, SequenceKind kind, QWidget* parent);
    // Puts the page's own controls above its two buttons.
    void Assemble(QWidget* settings);
    // The controls into the template, the template into the edit buffer, and that into the sequence being
    // edited.
    void TakeChange();
    virtual void ReadControls(CWizardSequence& sequence) = 0;
    virtual std::unique_ptr<InsertSequenceDlg> MakeInsertDialog(const CWizardSequence& settings) = 0;
    // The chosen object `index` into the new sequence.
    virtual void AdoptObject(CWizardSequence& sequence, int index) = 0;

    CWizardStep3Dlg& dialog_;

private:
    void Apply();
    void AddSequences();

    SequenceKind kind_;
    QPushButton* add_;
    QPushButton* apply_;
};

// The image and text pages: one layout, each over its own template and objects.
class VisualPropertyPage : public CWizardPropertyPage {
    Q_OBJECT
public:
    void UpdateControls() override;

protected:
    VisualPropertyPage(CWizardStep3Dlg& dialog, SequenceKind kind, QWidget* parent);
    void ReadControls(CWizardSequence& sequence) override;
    void AdoptObject(CWizardSequence& sequence, int index) override;

private:
    SequenceSettingsPanel* panel_;
};

class CWizardPropertyPageImage : public VisualPropertyPage {
    Q_OBJECT
public:
    CWizardPropertyPageImage(CWizardStep3Dlg& dialog, QWidget* parent = nullptr);

protected:
    std::unique_ptr<InsertSequenceDlg> MakeInsertDialog(const CWizardSequence& settings) override;
};

class CWizardPropertyPageText : public VisualPropertyPage {
    Q_OBJECT
public:
    CWizardPropertyPageText(CWizardStep3Dlg& dialog, QWidget* parent = nullptr);

protected:
    std::unique_ptr<InsertSequenceDlg> MakeInsertDialog(const CWizardSequence& settings) override;
};

class CWizardPropertyPageMedia : public CWizardPropertyPage {
    Q_OBJECT
public:
    CWizardPropertyPageMedia(CWizardStep3Dlg& dialog, QWidget* parent = nullptr);
    void UpdateControls() override;

protected:
    void ReadControls(CWizardSequence& sequence) override;
    std::unique_ptr<InsertSequenceDlg> MakeInsertDialog(const CWizardSequence& settings) override;
    void AdoptObject(CWizardSequence& sequence, int index) override;

private:
    MediaSettingsPanel* panel_;
};

// The sheet's only page when no kind of content has objects.
class CWizardPropertyPageEmpty : public QWidget {
    Q_OBJECT
public:
    explicit CWizardPropertyPageEmpty(QWidget* parent = nullptr);
};

}  // namespace skenvara
