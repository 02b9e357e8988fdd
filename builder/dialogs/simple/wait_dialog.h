#pragma once
// The Wait command's dialog: the duration in seconds (0 to 100, on a 0.01 grid by the arrows) or a random
// duration.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/records/wait_param.h"

class QCheckBox;
class QLineEdit;

namespace skenvara {

class ArrowField;

class CWaitDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr double kMaxSeconds = 100.0;
    static constexpr const char* kUnit = "sec";

    CWaitDlg(const CWaitParam& param, const CCommand& owner, QWidget* parent = nullptr);
    const CWaitParam& param() const { return param_; }

    ArrowField* duration_field() const { return duration_; }
    QLineEdit* duration_edit() const;
    QCheckBox* random_box() const { return random_; }

protected:
    bool Commit() override;

private:
    void ApplyRandomRule();

    CWaitParam param_;
    ArrowField* duration_;
    QCheckBox* random_;
};

}  // namespace skenvara
