#pragma once
// The wizard's pages as the builder shows them: each step a modal dialog over the main window, and the
// Make dialog in its ordinary mode.
#include "builder/wizard/wizard_host.h"

class QWidget;

namespace skenvara {

class BuilderServices;

class QtWizardPages : public WizardPages {
public:
    QtWizardPages(BuilderServices& services, WizardHost& host, QWidget* parent)
        : services_(services), host_(host), parent_(parent) {}

    int RunStep1(WizardMakeSettings& settings) override;
    int RunStep2A(WizardMakeSettings& settings) override;
    int RunStep2B(WizardMakeSettings& settings) override;
    int RunStep2C(WizardMakeSettings& settings) override;
    int RunStep3(WizardMakeSettings& settings, WizardSequenceList& sequences) override;
    int RunMakeDialog(MakeSettings& settings) override;

private:
    BuilderServices& services_;
    WizardHost& host_;
    QWidget* parent_;
};

}  // namespace skenvara
