/*
 * Shows four check boxes seeded from the make-settings record and writes each back as 1 or 0 in
 * done, whatever result the page ends with. Next can be pressed only while at least one of the
 * images, media and texts boxes is checked; the repeat box has no say in it.
 */
#include "builder/wizard/pages/wizard_step1_dlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// A box is ticked for any nonzero value, so a stored 2 shows ticked and is written back as 1.
QCheckBox* AddBox(QVBoxLayout* layout, QWidget* parent, int text_id, int id, int32_t value) {
    auto* box = WithControlId(new QCheckBox(BuilderString(text_id), parent), id);
    box->setChecked(value != 0);
    layout->addWidget(box);
    return box;
}

}  // namespace

CWizardStep1Dlg::CWizardStep1Dlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent)
    : WizardStepDialog(services, BuilderString(strings::builder::kWizardStep1Caption),
                       QStringLiteral("wizard_step1.html"), parent),
      settings_(settings),
      images_(AddBox(content(), this, strings::builder::kWizardUseImages, 1082, settings.UseImages)),
      media_(AddBox(content(), this, strings::builder::kWizardUseMedia, 1210, settings.UseMedia)),
      texts_(AddBox(content(), this, strings::builder::kWizardUseTexts, 1021, settings.UseTexts)),
      repeat_(AddBox(content(), this, strings::builder::kWizardRepeatForever, 1083, settings.RepeatForever)) {
    // The first page has nothing before it.
    previous_button()->setEnabled(false);
    for (QCheckBox* box : {images_, media_, texts_})
        connect(box, &QCheckBox::toggled, this, &CWizardStep1Dlg::UpdateNext);
    // Sets Next from the starting values, since toggled fires only on later changes.
    UpdateNext();
}

void CWizardStep1Dlg::UpdateNext() {
    next_button()->setEnabled(images_->isChecked() || media_->isChecked() || texts_->isChecked());
}

void CWizardStep1Dlg::done(int result) {
    settings_.UseImages = images_->isChecked() ? 1 : 0;
    settings_.UseMedia = media_->isChecked() ? 1 : 0;
    settings_.UseTexts = texts_->isChecked() ? 1 : 0;
    settings_.RepeatForever = repeat_->isChecked() ? 1 : 0;
    WizardStepDialog::done(result);
}

}  // namespace skenvara
