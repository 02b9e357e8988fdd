#pragma once
// Where the Make dialog keeps the HTTP password between runs. The password must never be stored as plain
// text in the settings file, so it goes to a keeper that the program puts into its services (the desktop's
// secret store); with none installed the password is used for the run and not remembered. A plain value that
// an older settings file holds is still read.
#include <optional>
#include <string>

namespace skenvara {

class MakePasswordKeeper {
public:
    virtual ~MakePasswordKeeper() = default;
    // False when the password could not be kept.
    virtual bool Store(const std::string& password) = 0;
    // nullopt when nothing is kept (or the store cannot be reached).
    virtual std::optional<std::string> Lookup() = 0;
};

}  // namespace skenvara
