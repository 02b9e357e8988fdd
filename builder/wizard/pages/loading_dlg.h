#pragma once
// The progress of the wizard's loads: a bar stepped once per file and a Cancel button. RunWizardLoad runs a
// WizardLoader under it: the files are read on the loader's thread and handed to the window thread in list
// order, while the dialog keeps the page's window blocked but painted.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "builder/wizard/wizard_loader.h"

class QPushButton;

namespace skenvara {

class CProgressCtrlEx;

class CLoadingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;

    explicit CLoadingDlg(QWidget* parent = nullptr);

    // The media variant says "Loading Media...".
    void SetMedia(bool media);
    // The bar runs from 0 to `count`, one step a file.
    void SetCount(int count);
    void StepIt();
    // The load is over: the next tick of the dialog's timer closes it with OK.
    void SetLoadDone() { load_done_ = true; }

    CProgressCtrlEx* progress() const { return progress_; }
    QPushButton* cancel_button() const { return cancel_; }

    // Cancel, Esc and the close box ask the load to stop, then close the dialog.
    void reject() override;

signals:
    void cancelRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CProgressCtrlEx* progress_;
    QPushButton* cancel_;
    int timer_ = 0;
    bool load_done_ = false;
};

// Loads `paths` with `loader` under a window-modal CLoadingDlg over `page`. `take` receives every file on
// the window thread, in list order, also those read before a cancel reached the loader. The loader's
// thread has ended when this returns. False when the user cancelled.
bool RunWizardLoad(QWidget* page, WizardLoader& loader, std::vector<std::string> paths, WizardLoadJob job,
                   const std::function<void(WizardLoadedFile)>& take);

}  // namespace skenvara
