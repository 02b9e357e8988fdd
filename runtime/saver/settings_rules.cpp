/*
 * Moves the saver's "Settings" profile values to and from the dialog's value struct.
 * ReadSaverSettings and ReadExitProfile load them. WriteSaverSettings normalises what OK returns
 * and stores it under the same keys. ParseProxyPort checks the port text, and NextUpdateText
 * formats the next update time. Neither side stores the password: ReadSaverSettings is handed it,
 * and WriteSaverSettings leaves it to the caller.
 */
#include "runtime/saver/settings_rules.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "runtime/profile_keys.h"

namespace skenvara {
using namespace profile;

SaverSettingsValues ReadSaverSettings(const ProfileStore& profile, const Credentials& program,
                                      const std::string& password) {
    SaverSettingsValues v;
    // Standard counts as on only for exactly 1, while the exits, Mute and UpdateStatus count as on
    // for any nonzero value.
    v.standard = profile.Get(kStandard) == 1;
    for (size_t i = 0; i < kCustomExits.size(); ++i) v.custom_exits[i] = profile.Get(*kCustomExits[i]) != 0;
    v.mute = profile.Get(kMute) != 0;
    v.no_update = profile.Get(kUpdateStatus) != 0;
    const int status = profile.Get(kProxyStatus);
    // The numbers 1 and 2 match the ProxyChoice values that WriteSaverSettings stores, so a saved
    // choice reads back unchanged.
    v.proxy = status == 1   ? ProxyChoice::Autoconfigure
              : status == 2 ? ProxyChoice::Manual
                            : ProxyChoice::None;
    // For the other two choices the address and port keep their struct defaults, an empty string
    // and 0.
    if (v.proxy == ProxyChoice::Manual) {
        v.proxy_address = profile.Get(kProxyAddress);
        v.proxy_port = profile.Get(kProxyPort);
    }
    // Opens with what the program resolved at its start where the user stored nothing.
    v.use_auth = profile.Find(kUseAuth).value_or(program.use_authorisation ? 1 : 0) != 0;
    v.user_name = profile.Find(kUsername).value_or(program.user_name);
    v.password = password;
    return v;
}

ExitProfile ReadExitProfile(const ProfileStore& profile) {
    ExitProfile exits;
    exits.standard = profile.Get(kStandard);
    exits.mouse_move = profile.Get(kMouseMove);
    exits.button_down = profile.Get(kButtonDown);
    exits.double_click = profile.Get(kDoubleClick);
    exits.key_down = profile.Get(kKeyDown);
    exits.escape = profile.Get(kEscape);
    return exits;
}

bool WriteSaverSettings(const SaverSettingsValues& values, ProfileStore& profile) {
    bool any_custom = false;
    for (bool on : values.custom_exits) any_custom = any_custom || on;
    // Example: Custom chosen with all five boxes clear gives any_custom false, so Standard is
    // written as 1 and all five exits as 0.
    const bool standard = values.standard || !any_custom;
    bool ok = profile.Set(kStandard, standard ? 1 : 0);
    for (size_t i = 0; i < kCustomExits.size(); ++i)
        ok &= profile.Set(*kCustomExits[i], !standard && values.custom_exits[i] ? 1 : 0);
    ok &= profile.Set(kMute, values.mute ? 1 : 0);
    ok &= profile.Set(kUpdateStatus, values.no_update ? 1 : 0);
    if (values.proxy == ProxyChoice::Manual) {
        ok &= profile.Set(kProxyAddress, values.proxy_address);
        ok &= profile.Set(kProxyPort, values.proxy_port);
    }
    // Stores the enum's number (0, 1 or 2), the numbers ReadSaverSettings maps back.
    ok &= profile.Set(kProxyStatus, static_cast<int>(values.proxy));
    ok &= profile.Set(kUseAuth, values.use_auth ? 1 : 0);
    if (values.use_auth) ok &= profile.Set(kUsername, values.user_name);
    return ok;
}

std::optional<int> ParseProxyPort(std::string_view text) {
    // Five characters at most keeps `port` within 99999, so the loop cannot overflow before the
    // range check.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}

std::optional<std::string> NextUpdateText(int64_t now, int64_t last_update, int interval_minutes) {
    if (interval_minutes == 0) return std::nullopt;
    int64_t next = now;
    // Example: last_update 1000 and 60 minutes give 4600; at now 5000 the text shows 5000.
    if (last_update != 0) next = std::max(now, last_update + int64_t{interval_minutes} * 60);
    const std::time_t t = static_cast<std::time_t>(next);
    std::tm local{};
    // A failed conversion gives an empty string, not nullopt.
    if (!::localtime_r(&t, &local)) return std::string();
    std::ostringstream out;
    // The classic locale keeps %B in English whatever the user's locale is.
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%B %d, %Y - %H:%M");
    return out.str();
}

bool SaverChecksForUpdates(int player_type) {
    return player_type == 0 || player_type == 1;
}

}  // namespace skenvara
