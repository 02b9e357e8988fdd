#pragma once
// The wizard's first page: which kinds of content the screen saver uses, and whether it repeats forever.
#include "builder/wizard/pages/wizard_step_dialog.h"
#include "builder/wizard/wizard_settings.h"

class QCheckBox;

namespace skenvara {

class BuilderServices;

class CWizardStep1Dlg : public WizardStepDialog {
    Q_OBJECT
public:
    // The boxes start from the record; their values go back into it however the page ends.
    CWizardStep1Dlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent = nullptr);

    QCheckBox* images_box() const { return images_; }
    QCheckBox* media_box() const { return media_; }
    QCheckBox* texts_box() const { return texts_; }
    QCheckBox* repeat_box() const { return repeat_; }

    void done(int result) override;

private:
    void UpdateNext();

    WizardMakeSettings& settings_;
    QCheckBox* images_;
    QCheckBox* media_;
    QCheckBox* texts_;
    QCheckBox* repeat_;
};

}  // namespace skenvara
