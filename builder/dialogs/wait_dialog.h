#pragma once
// The Wait command's dialog: the duration in seconds (0 to 100, on a 0.01 grid by the arrows) or a random
// duration.
#include "builder/dialogs/command_dialog.h"
#include "engine/wait_param.h"

class QCheckBox;
class QLineEdit;

namespace skenvara {

class CArrowField;

class CWaitDlg : public CCommandDialog {
    Q_OBJECT
public:
    static constexpr double kMaxSeconds = 100.0;
    static constexpr const char* kUnit = "sec";

    CWaitDlg(const CWaitParam& param, const CCommand& owner, QWidget* parent = nullptr);
    const CWaitParam& param() const { return param_; }

    CArrowField* durationField() const { return duration_; }
    QLineEdit* durationEdit() const;
    QCheckBox* randomBox() const { return random_; }

protected:
    bool Commit() override;

private:
    void ApplyRandomRule();

    CWaitParam param_;
    CArrowField* duration_;
    QCheckBox* random_;
};

}  // namespace skenvara
