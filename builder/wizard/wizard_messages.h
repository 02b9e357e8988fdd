#pragma once
// The wizard's messages: a string of the builder's table with its "%1", "%2" filled in.
#include <initializer_list>
#include <string>
#include <string_view>

namespace skenvara {

std::string WizardText(int id, std::initializer_list<std::string_view> args);
// Shows WizardText(id, args) with the stop icon.
void ShowWizardError(int id, std::initializer_list<std::string_view> args);

}  // namespace skenvara
