/*
 * Shows a warning with a bold heading, the explanation, a button that opens a help page and a
 * do-not-show box. The box starts from the flag passed in, and only OK copies the box back into
 * the flag that do_not_show() returns.
 */
#include "builder/frame/upgrade_warning_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/frame_prompts.h"

namespace skenvara {

CUpgradeWarningDlg::CUpgradeWarningDlg(BuilderServices& services, int do_not_show, QWidget* parent)
    : QDialog(parent),
      do_not_show_(do_not_show),
      box_(new QCheckBox(tr("Do not show me this warning in the future"), this)),
      instructions_(
          new QPushButton(tr("Click here to get instructions for handling this situation properly."), this)) {
    setWindowTitle(tr("Upgrade warning"));
    auto* heading = new QLabel(tr("Upgrade users read this information carefully!"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* text = new QLabel(
        tr("If you have some internet screensavers made with old versions (3.6, 4.0) of the program in "
           "circulation, pay attention that updating their web locations using this version (4.5 or above) "
           "of "
           "the program will make them display text messages incorrectly."),
        this);
    text->setWordWrap(true);
    auto* ok = new QPushButton(tr("OK"), this);
    // Enter presses OK unless another button has the focus.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(instructions_);
    layout->addWidget(box_);
    layout->addLayout(buttons);
    // Any non-zero flag counts as set: a flag of 2 checks the box, and after OK it reads back as
    // 1.
    box_->setChecked(do_not_show_ != 0);
    // The page opens beside the dialog, which stays open.
    connect(instructions_, &QPushButton::clicked, this, [this, opener = &services] {
        OpenProgramPage(*opener, this, QStringLiteral("Help/tutorials_upgrade.html"));
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CUpgradeWarningDlg::accept() {
    do_not_show_ = box_->isChecked() ? 1 : 0;
    QDialog::accept();
}

}  // namespace skenvara
