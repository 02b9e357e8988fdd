#include "builder/wizard/wizard_messages.h"

#include "engine/player/notifier.h"
#include "platform/string_table.h"

namespace skenvara {

std::string WizardText(int id, std::initializer_list<std::string> args) {
    std::string text = LoadString(id);
    char marker[] = "%1";
    for (const std::string& arg : args) {
        const size_t at = text.find(marker);
        if (at != std::string::npos) text.replace(at, 2, arg);
        ++marker[1];
    }
    return text;
}

void ShowWizardError(int id, std::initializer_list<std::string> args) {
    ShowStopMessage(WizardText(id, args));
}

}  // namespace skenvara
