#include "runtime/saver/settings_rules.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace skenvara {
namespace {

const char kSettings[] = "Settings";

}  // namespace

SaverSettingsValues ReadSaverSettings(const ProfileStore& profile, const Credentials& program,
                                      const std::string& password) {
    SaverSettingsValues v;
    v.standard = profile.GetInt(kSettings, "Standard", 1) == 1;
    for (size_t i = 0; i < kCustomExitValues.size(); ++i)
        v.custom_exits[i] = profile.GetInt(kSettings, kCustomExitValues[i], 0) != 0;
    v.mute = profile.GetInt(kSettings, "Mute", 0) != 0;
    v.no_update = profile.GetInt(kSettings, "UpdateStatus", 0) != 0;
    const int status = profile.GetInt(kSettings, "ProxyStatus", 1);
    v.proxy = status == 1   ? ProxyChoice::Autoconfigure
              : status == 2 ? ProxyChoice::Manual
                            : ProxyChoice::None;
    if (v.proxy == ProxyChoice::Manual) {
        v.proxy_address = profile.GetString(kSettings, "ProxyAddress", "");
        v.proxy_port = profile.GetInt(kSettings, "ProxyPort", 0);
    }
    v.use_auth = profile.GetInt(kSettings, "UseAuth", program.use_authorisation ? 1 : 0) != 0;
    v.user_name = profile.GetString(kSettings, "Username", program.user_name);
    v.password = password;
    return v;
}

bool WriteSaverSettings(const SaverSettingsValues& values, ProfileStore& profile) {
    bool any_custom = false;
    for (bool on : values.custom_exits) any_custom = any_custom || on;
    const bool standard = values.standard || !any_custom;
    bool ok = profile.WriteInt(kSettings, "Standard", standard ? 1 : 0);
    for (size_t i = 0; i < kCustomExitValues.size(); ++i)
        ok &= profile.WriteInt(kSettings, kCustomExitValues[i], !standard && values.custom_exits[i] ? 1 : 0);
    ok &= profile.WriteInt(kSettings, "Mute", values.mute ? 1 : 0);
    ok &= profile.WriteInt(kSettings, "UpdateStatus", values.no_update ? 1 : 0);
    if (values.proxy == ProxyChoice::Manual) {
        ok &= profile.WriteString(kSettings, "ProxyAddress", values.proxy_address);
        ok &= profile.WriteInt(kSettings, "ProxyPort", values.proxy_port);
    }
    ok &= profile.WriteInt(kSettings, "ProxyStatus", static_cast<int>(values.proxy));
    ok &= profile.WriteInt(kSettings, "UseAuth", values.use_auth ? 1 : 0);
    if (values.use_auth) ok &= profile.WriteString(kSettings, "Username", values.user_name);
    return ok;
}

std::optional<int> ParseProxyPort(std::string_view text) {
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
    if (last_update != 0) next = std::max(now, last_update + int64_t{interval_minutes} * 60);
    const std::time_t t = static_cast<std::time_t>(next);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return std::string();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, "%B %d, %Y - %H:%M");
    return out.str();
}

bool SaverChecksForUpdates(int player_type) {
    return player_type == 0 || player_type == 1;
}

}  // namespace skenvara
