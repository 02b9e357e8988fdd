/*
 * Builds the keyring key of a saver's password and reads the password, preferring the plain
 * profile value.
 */
#include "runtime/saver/saver_password.h"

namespace skenvara {

SecretKey SaverPasswordKey(const std::string& saver_name) {
    return SecretKey{"skenvara-runtime", saver_name, "Password"};
}

std::optional<std::string> ReadSaverPassword(const std::optional<std::string>& plain,
                                             const std::string& saver_name) {
    if (plain) return plain;
    std::string value;
    // Any result but Ok, such as no stored entry, gives nothing.
    if (LookupSecret(SaverPasswordKey(saver_name), &value) == SecretResult::Ok) return value;
    return std::nullopt;
}

}  // namespace skenvara
