/*
 * Helpers every wizard page uses: a button that leaves Enter to the default button, the question
 * before exiting the wizard, and opening the page's help.
 */
#include "builder/wizard/pages/wizard_page.h"

#include <QPushButton>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "resources/string_ids.h"

namespace skenvara {

QPushButton* WizardButton(const QString& text, int id, QWidget* parent) {
    auto* button = WithControlId(new QPushButton(text, parent), id);
    button->setAutoDefault(false);
    return button;
}

bool ConfirmExitWizard(BuilderServices& services, QWidget* parent) {
    // Only IDYES gives true, so any other answer keeps the wizard open.
    return FrameMessageBox(services, parent, BuilderString(strings::builder::kConfirmExitWizard),
                           MessageIcon::Exclamation, MessageButtons::YesNo, /*default_no=*/true) == IDYES;
}

void OpenWizardHelp(BuilderServices& services, QWidget* parent, const QString& page) {
    // `page` is appended after "Help/" as given.
    OpenProgramPage(services, parent, QStringLiteral("Help/") + page);
}

}  // namespace skenvara
