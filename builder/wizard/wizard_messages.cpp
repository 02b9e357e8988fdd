/*
 * Loads a string from the builder's table, fills its marks from the arguments, and can show the
 * result as a stop message.
 */
#include "builder/wizard/wizard_messages.h"

#include "engine/base/notifier.h"
#include "platform/string_table.h"

namespace skenvara {

std::string WizardText(int id, std::initializer_list<std::string_view> args) {
    return FillMarks(LoadString(id), args);
}

void ShowWizardError(int id, std::initializer_list<std::string_view> args) {
    ShowStopMessage(WizardText(id, args));
}

}  // namespace skenvara
