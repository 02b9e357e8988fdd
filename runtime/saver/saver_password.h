#pragma once
// Where a screen saver's HTTP password lives: in the user's keyring under the runtime's name, the screen
// saver's name and "Password". A `Password` still in the profile (written before the keyring, or stored
// unprotected because there was none) is plain text and wins; the settings dialog moves it into the
// keyring at its next OK.
#include <optional>
#include <string>

#include "platform/secret/secret_store.h"

namespace skenvara {

SecretKey SaverPasswordKey(const std::string& saver_name);

// The password: `plain` (the profile's value) when there is one, else the keyring's; nothing when
// neither holds one. Never prompts; talks to the session bus only when there is no plain value.
std::optional<std::string> ReadSaverPassword(const std::optional<std::string>& plain,
                                             const std::string& saver_name);

}  // namespace skenvara
