#include "builder/app/builder_secrets.h"

#include "builder/frame/make_password.h"
#include "builder/profile/builder_services.h"
#include "builder/publish/ftp_password_keeper.h"
#include "platform/secret/secret_store.h"

namespace skenvara {
namespace {

constexpr const char* kProgram = "skenvara";

class SecretMakePasswordKeeper : public MakePasswordKeeper {
public:
    bool Store(const std::string& password) override {
        return StoreSecret(Key(), password) == SecretResult::Ok;
    }
    std::optional<std::string> Lookup() override {
        std::string value;
        if (LookupSecret(Key(), &value) != SecretResult::Ok) return std::nullopt;
        return value;
    }

private:
    static SecretKey Key() { return {kProgram, "Make", "Password"}; }
};

class SecretFtpPasswordKeeper : public FtpPasswordKeeper {
public:
    std::string LoadPassword() override {
        std::string value;
        if (LookupSecret(Key(), &value) == SecretResult::Ok) return value;
        // A password that an older builder kept in the settings file, until it is kept properly.
        return Services().settings().Get(setting::kFtpPassword).toStdString();
    }
    bool SavePassword(const std::string& password) override {
        if (StoreSecret(Key(), password) != SecretResult::Ok) return false;
        Services().settings().Remove(setting::kFtpPassword);
        return true;
    }

private:
    static SecretKey Key() { return {kProgram, "Settings", "FtpPassword"}; }
};

}  // namespace

std::unique_ptr<MakePasswordKeeper> MakeSecretMakePasswordKeeper() {
    return std::make_unique<SecretMakePasswordKeeper>();
}

std::shared_ptr<FtpPasswordKeeper> MakeSecretFtpPasswordKeeper() {
    return std::make_shared<SecretFtpPasswordKeeper>();
}

}  // namespace skenvara
