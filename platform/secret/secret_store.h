#pragma once
// Passwords kept in the user's keyring (the Secret Service of the desktop session) under three names:
// the program that stores them, the screen saver they belong to and the value's own name. Nothing here
// ever asks the user to unlock the keyring: a locked keyring gives NotFound on lookup. Every call talks to
// the session bus and may wait for it, so none belongs on a path that must answer at once.
#include <string>

namespace skenvara {

struct SecretKey {
    std::string program;
    std::string saver_name;
    std::string value_name;
};

enum class SecretResult {
    Ok,
    NotFound,   // no such secret (or only a locked one)
    NoService,  // no session bus, or no Secret Service on it: nothing can be stored protected
    Failed,     // the service refused or failed; `error` says why
};

// Whether a Secret Service answers on the session bus.
bool SecretServiceAvailable();

// Stores `value` under `key` in the default keyring, replacing an earlier value.
SecretResult StoreSecret(const SecretKey& key, const std::string& value, std::string* error = nullptr);
// The value under `key`, without prompting.
SecretResult LookupSecret(const SecretKey& key, std::string* value, std::string* error = nullptr);
// Removes the value under `key`; NotFound when there was none.
SecretResult DeleteSecret(const SecretKey& key, std::string* error = nullptr);

}  // namespace skenvara
