#pragma once
// The settings dialog's rules without its widgets: what it opens with, what OK writes to the profile,
// the proxy port check and the next-update line. The Qt dialog only moves values between these and its
// controls.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/profile_store.h"
#include "runtime/saver/saver_rules.h"

namespace skenvara {

enum class ProxyChoice { None = 0, Autoconfigure = 1, Manual = 2 };

// What the dialog shows, and what its controls hold when OK is pressed.
struct SaverSettingsValues {
    bool standard = true;
    std::array<bool, 5> custom_exits{};
    bool mute = false;
    bool no_update = false;
    ProxyChoice proxy = ProxyChoice::Autoconfigure;
    std::string proxy_address;
    int proxy_port = 0;
    bool use_auth = false;
    std::string user_name;
    std::string password;
    bool operator==(const SaverSettingsValues&) const = default;
};

// The opening values from the "Settings" section. The authorisation values default to the program's
// own (`program`: what the start-up rule resolved); `password` is the one read from wherever it is kept.
// An unknown `ProxyStatus` opens as no proxy.
SaverSettingsValues ReadSaverSettings(const ProfileStore& profile, const Credentials& program,
                                      const std::string& password);

// The exit rules that the saver window applies.
ExitProfile ReadExitProfile(const ProfileStore& profile);

// OK: Custom with no box checked is saved as Standard; Standard clears the five conditions. The address
// and port are written only for a manual proxy; the user name only when authorisation is on. The
// password is not written here: the caller keeps it (see saver_password.h). False when a value could not
// be stored.
bool WriteSaverSettings(const SaverSettingsValues& values, ProfileStore& profile);

// The port edit's text as a port: digits only, 0 to 65535. Nothing for "" and anything else.
std::optional<int> ParseProxyPort(std::string_view text);

// Whether a screen saver of `player_type` ever looks for updates: the two Internet types (0 with its
// built-in scene, 1 web only) do; the standard (2) and presentation (3) savers never go on line, and
// their settings show nothing about updates.
bool SaverChecksForUpdates(int player_type);

// The next update as the dialog shows it, in local time with English month names ("%B %d, %Y - %H:%M"):
// `last_update` + the interval, never earlier than `now`, and `now` itself when there was no update yet.
// Nothing (the line is hidden) when the interval is 0.
std::optional<std::string> NextUpdateText(int64_t now, int64_t last_update, int interval_minutes);

}  // namespace skenvara
