#pragma once
// The wizard's media page: the list of the record's media objects, filled from files read on a loader
// thread, with a test play of the current media and its optional web address.
#include "builder/dialogs/media/media_tester.h"
#include "builder/wizard/pages/wizard_step_dialog.h"
#include "builder/wizard/wizard_loader.h"
#include "builder/wizard/wizard_settings.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace skenvara {

class BuilderServices;

class CWizardStep2BDlg : public WizardStepDialog {
    Q_OBJECT
public:
    // Edits the record's MediaObjects in place, so they are there however the page ends.
    CWizardStep2BDlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent = nullptr);
    ~CWizardStep2BDlg() override;

    QListWidget* list() const { return list_; }
    QLineEdit* name_edit() const { return name_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* remove_button() const { return remove_; }
    QPushButton* play_button() const { return play_; }
    QPushButton* stop_button() const { return stop_; }
    QLineEdit* url_edit() const { return url_; }
    MediaTester& tester() { return tester_; }

    // Loads the files as Add Media/Flash does after its dialog (public for tests).
    void LoadFiles(const QStringList& paths);

protected:
    bool BeforeNext() override;
    void BeforeLeaving() override { Stop(); }

private:
    void AddMedia();
    void Remove();
    void Play();
    void Stop();
    void SelectionChanged();
    void StoreUrl();
    void ShowCurrent();
    void SetListEnabled(bool on);

    WizardMakeSettings& settings_;
    QListWidget* list_;
    QLineEdit* name_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* play_;
    QPushButton* stop_;
    QLabel* url_label_;
    QLabel* url_scheme_;
    QLineEdit* url_;
    int current_ = -1;  // the current media's index, -1 for none
    MediaTester tester_;
    WizardLoader loader_;  // last: its thread ends before the widgets it reports to go
};

}  // namespace skenvara
