#pragma once
// The wizard's images page: the list of the record's image objects, filled from files or a whole folder
// (read on a loader thread), with a preview of the current image and its optional web address.
#include "builder/wizard/pages/wizard_step_dialog.h"
#include "builder/wizard/wizard_loader.h"
#include "builder/wizard/wizard_settings.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace skenvara {

class BuilderServices;

class CImagePreviewCtrl;

class CWizardStep2ADlg : public WizardStepDialog {
    Q_OBJECT
public:
    // Edits the record's ImageObjects in place, so they are there however the page ends.
    CWizardStep2ADlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QLineEdit* name_edit() const { return name_; }
    CImagePreviewCtrl* preview() const { return preview_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* add_folder_button() const { return add_folder_; }
    QPushButton* remove_button() const { return remove_; }
    QPushButton* remove_all_button() const { return remove_all_; }
    QLineEdit* url_edit() const { return url_; }

    // Loads the files as Add New Image and Add Folder do after their dialogs (public for tests).
    void LoadFiles(const QStringList& paths);

protected:
    bool BeforeNext() override;

private:
    void AddNewImage();
    void AddFolder();
    void RemoveImage();
    void RemoveAll();
    void SelectionChanged();
    void StoreUrl();
    void ShowCurrent();
    void SetListEnabled(bool on);
    void Append(const QString& line, std::unique_ptr<CImageText> image);

    WizardMakeSettings& settings_;
    QListWidget* list_;
    QLineEdit* name_;
    CImagePreviewCtrl* preview_;
    QLabel* caption_;
    QPushButton* add_;
    QPushButton* add_folder_;
    QPushButton* remove_;
    QPushButton* remove_all_;
    QLabel* url_label_;
    QLabel* url_scheme_;
    QLineEdit* url_;
    int current_ = -1;      // the current object's index, -1 for none
    bool several_ = false;  // more than one line was selected
    WizardLoader loader_;   // last: its thread ends before the widgets it reports to go
};

}  // namespace skenvara
