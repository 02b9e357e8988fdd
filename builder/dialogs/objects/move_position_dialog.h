#pragma once
// Where Move slides its object: start and end position of each axis, the step along the main axis and
// the speed, keeping the background while moving and restoring it on Hide.
#include <array>

#include "builder/dialogs/common/command_dialog.h"
#include "engine/records/display_param.h"

class QCheckBox;
class QRadioButton;

namespace skenvara {

class ArrowField;
class PositionGroup;

// The step that moves from `start` toward `end`: a step pointing away is turned round (`turned` tells,
// and the dialog beeps). Equal ends keep the step.
int StepTowardEnd(int start, int end, int step, bool* turned);

class CMovePositionDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = 5000;
    static constexpr int kMaxSpeed = 100000, kSpeedStep = 100;
    enum Axis { kStartX, kStartY, kEndX, kEndY };

    CMovePositionDlg(const CDisplayParam& display, const CCommand& owner, QWidget* parent = nullptr);
    const CDisplayParam& display() const { return display_; }

    PositionGroup* group(Axis axis) const { return groups_[axis]; }
    ArrowField* step_field() const { return step_; }
    QRadioButton* x_axis_radio() const { return x_axis_; }
    QRadioButton* y_axis_radio() const { return y_axis_; }
    ArrowField* speed_field() const { return speed_; }
    QCheckBox* restore_box() const { return restore_; }
    // How often OK turned the step round (each time with a beep).
    int turn_count() const { return turns_; }

protected:
    bool Commit() override;

private:
    CDisplayParam display_;
    std::array<PositionGroup*, 4> groups_{};
    ArrowField* step_;
    QRadioButton* x_axis_;
    QRadioButton* y_axis_;
    ArrowField* speed_;
    QCheckBox* keep_;
    QCheckBox* restore_;
    int turns_ = 0;
};

}  // namespace skenvara
