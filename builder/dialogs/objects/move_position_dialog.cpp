/*
 * Edits a copy of a Move command's display record: four position groups offering every mode, a
 * step with its main axis, a speed whose arrows move it in hundreds, and the background check
 * boxes. On OK every field is checked before anything is stored, so a refusal leaves the copy
 * unchanged. The step is then stored with the sign that points from the start toward the end on
 * the main axis, and a turned step beeps and is counted.
 */
#include "builder/dialogs/objects/move_position_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <climits>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/field_values.h"
#include "builder/dialogs/common/position_axes.h"
#include "builder/dialogs/common/position_group.h"

namespace skenvara {

int StepTowardEnd(int start, int end, int step, bool* turned) {
    // A step pointing away from the end is turned round; e.g. start 100, end 20, step 5 gives -5
    // with turned set. A step of 0, or equal start and end, is never turned.
    const bool away = (end < start && step > 0) || (start < end && step < 0);
    if (turned) *turned = away;
    return away ? -step : step;
}

CMovePositionDlg::CMovePositionDlg(const CDisplayParam& display, const CCommand& owner, QWidget* parent)
    : CommandDialog(owner, parent),
      step_(new ArrowField(this)),
      x_axis_(new QRadioButton(tr("&x"), this)),
      y_axis_(new QRadioButton(tr("&y"), this)),
      speed_(new ArrowField(this)),
      keep_(new QCheckBox(tr("Keep while moving"), this)),
      restore_(new QCheckBox(tr("Restore after hide"), this)) {
    display_.CopyFrom(display);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        const PositionAxis& a = kPositionAxes[i];
        groups_[i] = new PositionGroup(tr(a.title), AllPositionChoices(a.horizontal), this);
        // Unlike the Line position dialog, the stored mode is shown as it is, since every mode is
        // offered.
        groups_[i]->SetMode(display_.*a.mode);
        groups_[i]->field()->setText(QString::number(display_.*a.value));
        grid->addWidget(groups_[i], i / 2, i % 2);
    }
    content()->addLayout(grid);

    auto* step_group = new QGroupBox(tr("Step"), this);
    auto* step_row = new QHBoxLayout(step_group);
    step_row->addWidget(step_);
    step_row->addWidget(x_axis_);
    step_row->addWidget(y_axis_);
    step_->BindInteger(-kLimit, kLimit);
    // The one step field holds step_x whichever axis is main.
    step_->edit()->setText(QString::number(display_.step_x));
    (display_.main_axis ? x_axis_ : y_axis_)->setChecked(true);
    auto* speed_group = new QGroupBox(tr("Speed"), this);
    (new QHBoxLayout(speed_group))->addWidget(speed_);
    speed_->edit()->setText(QString::number(display_.move_speed));
    auto* background = new QGroupBox(tr("Background"), this);
    (new QHBoxLayout(background))->addWidget(keep_);
    keep_->setChecked(display_.keep_background != 0);
    restore_->setChecked(display_.restore_after_hide != 0);
    auto* row = new QHBoxLayout;
    row->addWidget(step_group);
    row->addWidget(speed_group);
    row->addWidget(background);
    content()->addLayout(row);
    content()->addWidget(restore_);
    SetCaption("Position");

    connect(speed_, &ArrowField::stepped, this, [this](bool up) {
        // Unreadable text counts as 0; the sum is taken in 64 bits, so no int overflows, and is
        // clamped to 0..kMaxSpeed; e.g. 99950 up gives 100000 and -40 down gives 0.
        const FieldResult<int> v = ReadIntegerField(speed_->edit()->text().toStdString(), INT_MIN, INT_MAX);
        const int64_t now = v.ok() ? *v.value : 0;
        const int64_t next = std::clamp<int64_t>(now + (up ? kSpeedStep : -kSpeedStep), 0, kMaxSpeed);
        speed_->edit()->setText(QString::number(next));
    });
}

bool CMovePositionDlg::Commit() {
    // Every coordinate is checked whatever its mode, so that no value out of range is ever stored.
    std::array<int32_t, 4> values{};
    for (int i = 0; i < 4; ++i)
        if (!ReadInteger(groups_[i]->field(), -kLimit, kLimit, values[i])) return false;
    int32_t step = 0, speed = 0;
    // The step is read as typed; its sign is settled after the positions are stored.
    if (!ReadInteger(step_->edit(), -kLimit, kLimit, step)) return false;
    if (!ReadInteger(speed_->edit(), 0, kMaxSpeed, speed)) return false;
    for (int i = 0; i < 4; ++i) {
        display_.*kPositionAxes[i].value = values[i];
        // A negative Mode() keeps the mode already stored.
        if (groups_[i]->Mode() >= 0) display_.*kPositionAxes[i].mode = groups_[i]->Mode();
    }
    display_.move_speed = speed;
    display_.keep_background = keep_->isChecked() ? 1 : 0;
    display_.restore_after_hide = restore_->isChecked() ? 1 : 0;
    display_.main_axis = x_axis_->isChecked() ? 1 : 0;
    // The direction check uses the start and end just stored from the fields, not the values the
    // dialog opened with.
    const bool along_x = display_.main_axis != 0;
    bool turned = false;
    display_.step_x = along_x ? StepTowardEnd(display_.start_x, display_.end_x, step, &turned)
                              : StepTowardEnd(display_.start_y, display_.end_y, step, &turned);
    if (turned) {
        ++turns_;
        QApplication::beep();
    }
    // The effect is reset to 0 on each OK.
    display_.effect = 0;
    return true;
}

}  // namespace skenvara
