#include "builder/app/builder_secrets.h"

#include <optional>

#include "builder/frame/make_password.h"
#include "builder/profile/builder_services.h"
#include "builder/publish/ftp_password_keeper.h"
#include "platform/secret/secret_store.h"

namespace skenvara {
namespace {

constexpr const char* kProgram = "skenvara";

// One password in the keyring, stored only when there is something new to keep. A store into a keyring
// that has no default collection yet makes the desktop ask for a new keyring's password, and the dialog
// waits for that answer: an empty password, or the one already kept, must not cost the user that.
class KeptSecret {
public:
    explicit KeptSecret(SecretKey key) : key_(std::move(key)) {}

    // The kept password; nullopt when there is none (or it cannot be read). Never prompts.
    std::optional<std::string> Lookup() {
        std::string value;
        known_ = LookupSecret(key_, &value) == SecretResult::Ok ? std::optional(value) : std::nullopt;
        looked_up_ = true;
        return known_;
    }
    // False when the password could not be kept. An empty password removes a kept one, which asks nothing.
    bool Keep(const std::string& password) {
        if (!looked_up_) Lookup();
        if (password.empty()) {
            if (!known_) return true;
            const SecretResult removed = DeleteSecret(key_);
            if (removed != SecretResult::Ok && removed != SecretResult::NotFound) return false;
        } else if (known_ != password && StoreSecret(key_, password) != SecretResult::Ok) {
            return false;
        }
        known_ = password.empty() ? std::nullopt : std::optional(password);
        return true;
    }

private:
    SecretKey key_;
    std::optional<std::string> known_;
    bool looked_up_ = false;
};

class SecretMakePasswordKeeper : public MakePasswordKeeper {
public:
    bool Store(const std::string& password) override { return secret_.Keep(password); }
    std::optional<std::string> Lookup() override { return secret_.Lookup(); }

private:
    KeptSecret secret_{{kProgram, "Make", "Password"}};
};

class SecretFtpPasswordKeeper : public FtpPasswordKeeper {
public:
    explicit SecretFtpPasswordKeeper(BuilderSettings& settings) : settings_(settings) {}
    std::string LoadPassword() override {
        if (std::optional<std::string> kept = secret_.Lookup()) return *kept;
        // A password that an older builder kept in the settings file, until it is kept properly.
        return settings_.Get(setting::kFtpPassword).toStdString();
    }
    bool SavePassword(const std::string& password) override {
        if (!secret_.Keep(password)) return false;
        settings_.Remove(setting::kFtpPassword);
        return true;
    }

private:
    KeptSecret secret_{{kProgram, "Settings", "FtpPassword"}};
    BuilderSettings& settings_;
};

}  // namespace

std::unique_ptr<MakePasswordKeeper> MakeSecretMakePasswordKeeper() {
    return std::make_unique<SecretMakePasswordKeeper>();
}

std::shared_ptr<FtpPasswordKeeper> MakeSecretFtpPasswordKeeper(BuilderSettings& settings) {
    return std::make_shared<SecretFtpPasswordKeeper>(settings);
}

}  // namespace skenvara
