#pragma once
// The update-configuration file: how often the screen saver looks for a new scene, and the URL its
// script page is to be fetched from from now on. Parse stores both in the runtime's profile.
#include <string>
#include <string_view>

#include "runtime/profile_store.h"

namespace skenvara {

class CUpdateConfigFile {
public:
    explicit CUpdateConfigFile(const std::string& path);
    virtual ~CUpdateConfigFile() = default;

    // Checks the file's shape and writes IntervalTime, IntervalType and (for version 500 and above)
    // RedirectValue. False, with nothing written, when the file is missing or malformed.
    bool Parse(ProfileStore& profile) const;
    static bool ParseText(std::string_view text, ProfileStore& profile);

private:
    bool opened_ = false;
    std::string text_;
};

// IntervalTime in minutes by IntervalType (0 minutes, 1 hours, 2 days); 0 for any other unit.
int GetUpdateIntervalMinutes(const ProfileStore& profile);
std::string GetRedirectValue(const ProfileStore& profile);

}  // namespace skenvara
