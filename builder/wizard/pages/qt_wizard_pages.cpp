/*
 * Runs each wizard step as a dialog built on the stack and executed modally. The dialog edits the
 * caller's settings in place, and its exec result is passed back unchanged. Only step 3 is also
 * given the host and the sequence list. The Make dialog differs: its result is mapped onto the
 * controller's kWizardNext or kWizardCancel.
 */
#include "builder/wizard/pages/qt_wizard_pages.h"

#include "builder/frame/make_dlg.h"
#include "builder/wizard/pages/wizard_step1_dlg.h"
#include "builder/wizard/pages/wizard_step2a_dlg.h"
#include "builder/wizard/pages/wizard_step2b_dlg.h"
#include "builder/wizard/pages/wizard_step2c_dlg.h"
#include "builder/wizard/pages/wizard_step3_dlg.h"

namespace skenvara {

int QtWizardPages::RunStep1(WizardMakeSettings& settings) {
    CWizardStep1Dlg page(services_, settings, parent_);
    // The page object is destroyed when the function returns, after its edits have reached
    // `settings`.
    return page.exec();
}

int QtWizardPages::RunStep2A(WizardMakeSettings& settings) {
    CWizardStep2ADlg page(services_, settings, parent_);
    return page.exec();
}

int QtWizardPages::RunStep2B(WizardMakeSettings& settings) {
    CWizardStep2BDlg page(services_, settings, parent_);
    return page.exec();
}

int QtWizardPages::RunStep2C(WizardMakeSettings& settings) {
    CWizardStep2CDlg page(services_, settings, parent_);
    return page.exec();
}

int QtWizardPages::RunStep3(WizardMakeSettings& settings, WizardSequenceList& sequences) {
    CWizardStep3Dlg page(services_, host_, settings, sequences, parent_);
    return page.exec();
}

int QtWizardPages::RunMakeDialog(MakeSettings& settings) {
    CMakeDlg dialog(services_, parent_);
    const int result = dialog.exec();
    // The choices reach the record also on Cancel, as the controller expects of every page.
    dialog.GetMakeSettings(settings);
    // Any result other than Accepted, Rejected included, becomes kWizardCancel.
    return result == QDialog::Accepted ? kWizardNext : kWizardCancel;
}

}  // namespace skenvara
