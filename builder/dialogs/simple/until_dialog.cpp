/*
 * Edits a copy of an Until command's parameters: a repeat count in an arrow field, and an Infinite
 * check box that greys the count out. The constructor fills the controls from the copy. Commit
 * validates the typed count before writing both values back, so param() reflects the dialog only
 * after a successful Commit.
 */
#include "builder/dialogs/simple/until_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"

namespace skenvara {

CUntilDlg::CUntilDlg(const CUntilParam& param, const CCommand& owner, QWidget* parent)
    : CommandDialog(owner, parent),
      count_(new ArrowField(this)),
      infinite_(new QCheckBox(tr("&Infinite"), this)) {
    param_.CopyFrom(param);
    auto* grid = new QGridLayout;
    auto* label = new QLabel(tr("&Repeat"), this);
    label->setBuddy(count_->edit());
    grid->addWidget(label, 0, 0);
    grid->addWidget(count_, 0, 1);
    grid->addWidget(new QLabel(tr("time(s)"), this), 0, 2);
    grid->addWidget(infinite_, 1, 1);
    content()->addLayout(grid);
    AddCommentButton(&param_.label);

    // The arrows step within a narrower range than Commit accepts: 20000 can be typed but not
    // reached by stepping.
    count_->BindInteger(1, kMaxArrowCount);
    count_->edit()->setText(QString::number(param_.count));
    infinite_->setChecked(param_.infinite != 0);
    SetCaption(param_.label.text);
    // Run once here so the count starts disabled for an infinite command; each later click
    // reapplies it.
    ApplyInfiniteRule();
    connect(infinite_, &QCheckBox::clicked, this, &CUntilDlg::ApplyInfiniteRule);
}

QLineEdit* CUntilDlg::count_edit() const {
    return count_->edit();
}

void CUntilDlg::ApplyInfiniteRule() {
    count_->setEnabled(!infinite_->isChecked());
}

bool CUntilDlg::Commit() {
    // The count is checked even while "Infinite" disables it, so that a stored count is always valid.
    const FieldResult<int> r = ReadUnsignedField(count_edit()->text().toStdString(), 1, kMaxCount);
    // On a bad count neither count nor infinite is written.
    if (!r.ok()) {
        ReportFieldError(count_edit(), r.error);
        return false;
    }
    param_.count = *r.value;
    param_.infinite = infinite_->isChecked() ? 1 : 0;
    return true;
}

}  // namespace skenvara
