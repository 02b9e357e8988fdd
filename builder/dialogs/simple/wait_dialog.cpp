/*
 * Edits a copy of a Wait command: a duration text field with arrows, and a Random check box that
 * disables it. The stored millisecond count is shown as seconds with the unit. The arrows rewrite
 * the text through StepSecondsField. Commit parses the text, range-checks it and converts it back
 * to milliseconds.
 */
#include "builder/dialogs/simple/wait_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"

namespace skenvara {

CWaitDlg::CWaitDlg(const CWaitParam& param, const CCommand& owner, QWidget* parent)
    : CommandDialog(owner, parent),
      duration_(new ArrowField(this)),
      random_(new QCheckBox(tr("&Random"), this)) {
    param_.CopyFrom(param);
    auto* grid = new QGridLayout;
    auto* label = new QLabel(tr("&Duration"), this);
    label->setBuddy(duration_->edit());
    grid->addWidget(label, 0, 0);
    grid->addWidget(duration_, 0, 1);
    grid->addWidget(random_, 1, 1);
    content()->addLayout(grid);
    AddCommentButton(&param_.label);

    // The duration is held as the command's milliseconds in single precision seconds.
    const float seconds = static_cast<float>(param_.milliseconds) * 0.001f;
    // Example: 1500 ms gives 1.5f, shown as FormatMeasurement(1.5f, "sec").
    duration_->edit()->setText(ToQString(FormatMeasurement(seconds, kUnit)));
    random_->setChecked(param_.random != 0);
    SetCaption(param_.label.text);
    ApplyRandomRule();

    connect(duration_, &ArrowField::stepped, this, [this](bool up) {
        // Only the first 20 characters go to StepSecondsField; anything after them is dropped when
        // the text is replaced.
        duration_edit()->setText(ToQString(
            StepSecondsField(duration_edit()->text().left(20).toStdString(), up, kMaxSeconds, kUnit)));
    });
    connect(random_, &QCheckBox::clicked, this, &CWaitDlg::ApplyRandomRule);
}

QLineEdit* CWaitDlg::duration_edit() const {
    return duration_->edit();
}

void CWaitDlg::ApplyRandomRule() {
    duration_->setEnabled(!random_->isChecked());
}

bool CWaitDlg::Commit() {
    // The duration is validated even while Random disables the field; on failure neither random
    // nor milliseconds is updated.
    const FieldResult<double> r =
        ReadMeasurementField(duration_edit()->text().toStdString(), kUnit, 0, kMaxSeconds);
    if (!r.ok()) {
        ReportFieldError(duration_edit(), r.error);
        return false;
    }
    param_.random = random_->isChecked() ? 1 : 0;
    param_.milliseconds = SecondsToMilliseconds(*r.value);
    return true;
}

}  // namespace skenvara
