#pragma once
// Where the upload dialog keeps the "FtpPassword". The password must never sit in the settings file in
// plain text; until a secret store is wired in, the default keeps nothing: the field starts empty and what
// is typed is used for the upload and then forgotten.
#include <memory>
#include <string>

namespace skenvara {

class BuilderServices;

class FtpPasswordKeeper {
public:
    virtual ~FtpPasswordKeeper() = default;
    // The kept password, "" when there is none (or it cannot be read).
    virtual std::string LoadPassword() = 0;
    // False when it could not be kept.
    virtual bool SavePassword(const std::string& password) = 0;
};

// Keeps nothing.
class NoPasswordKeeper : public FtpPasswordKeeper {
public:
    std::string LoadPassword() override { return {}; }
    bool SavePassword(const std::string&) override { return true; }
};

// The services' keeper, or a NoPasswordKeeper where they have none.
std::shared_ptr<FtpPasswordKeeper> CurrentFtpPasswordKeeper(const BuilderServices& services);

}  // namespace skenvara
