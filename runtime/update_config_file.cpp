/*
 * Reads an update-configuration file of at most 1 MiB into memory and parses it by plain substring
 * search: the ZORVConfig element, inside it UpdateData with its Version attribute, a Redirect for
 * version 500, and the Update element with its TimeType attribute and count. The results go into
 * the ProfileStore, from which GetUpdateIntervalMinutes and GetRedirectValue read them back.
 */
#include "runtime/update_config_file.h"

#include <climits>

#include "platform/file_io.h"
#include "runtime/profile_keys.h"
#include "runtime/script_reader.h"

namespace skenvara {
namespace {

constexpr size_t kMaxConfigSize = size_t(1) << 20;

// The text between `open` and the first `close` after it; false when either is missing.
bool Between(std::string_view text, std::string_view open, std::string_view close, std::string_view& out,
             size_t* after = nullptr) {
    const size_t a = text.find(open);
    if (a == std::string_view::npos) return false;
    const size_t from = a + open.size();
    const size_t b = text.find(close, from);
    if (b == std::string_view::npos) return false;
    out = text.substr(from, b - from);
    if (after) *after = b + close.size();
    return true;
}

}  // namespace

CUpdateConfigFile::CUpdateConfigFile(const std::string& path) {
    ByteBuffer bytes;
    // When the read fails opened_ stays false, so Parse returns false without touching the
    // profile.
    if (!ReadFileBytes(path, bytes, nullptr, kMaxConfigSize)) return;
    opened_ = true;
    text_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool CUpdateConfigFile::Parse(ProfileStore& profile) const {
    if (!opened_) return false;
    return ParseText(text_, profile);
}

bool CUpdateConfigFile::ParseText(std::string_view text, ProfileStore& profile) {
    // Everything from the first NUL on is ignored.
    text = text.substr(0, text.find('\0'));
    std::string_view config, data;
    if (!Between(text, "<ZORVConfig>", "</ZORVConfig>", config)) return false;
    if (!Between(config, "<UpdateData", "</UpdateData>", data)) return false;

    std::string_view version_text;
    size_t after_version = 0;
    // The version text is whatever lies between "Version=" and the next '>'; the rest of
    // UpdateData after that '>' is searched for the other elements.
    if (!Between(data, "Version=", ">", version_text, &after_version)) return false;
    const int version = ScriptInteger(version_text);
    const std::string_view body = data.substr(after_version);

    std::string_view redirect;
    // Only exactly 500 requires a Redirect; above 500 none is read and an empty RedirectValue is
    // stored, below 500 RedirectValue is left as it was.
    if (version == 500 && !Between(body, "<Redirect>", "</Redirect>", redirect)) return false;

    std::string_view update, unit_text;
    if (!Between(body, "<Update", "</Update>", update)) return false;
    size_t after_unit = 0;
    if (!Between(update, "TimeType=", ">", unit_text, &after_unit)) return false;
    const int unit = ScriptInteger(unit_text);
    // The count is the text after TimeType's closing '>' up to "</Update>".
    const int number = ScriptInteger(update.substr(after_unit));

    if (!profile.Set(profile::kIntervalTime, number)) return false;
    if (!profile.Set(profile::kIntervalType, unit)) return false;
    if (version < 500) return true;
    return profile.Set(profile::kRedirectValue, version == 500 ? std::string(redirect) : std::string());
}

int GetUpdateIntervalMinutes(const ProfileStore& profile) {
    const long long time = profile.Get(profile::kIntervalTime);
    long long minutes = 0;
    // Computed in long long and clamped to int: IntervalType 2 with IntervalTime 3 gives 3 * 1440
    // = 4320 minutes.
    switch (profile.Get(profile::kIntervalType)) {
        case 0:
            minutes = time;
            break;
        case 1:
            minutes = time * 60;
            break;
        case 2:
            minutes = time * 1440;
            break;
        default:
            return 0;
    }
    if (minutes > INT_MAX) return INT_MAX;
    if (minutes < INT_MIN) return INT_MIN;
    return static_cast<int>(minutes);
}

std::string GetRedirectValue(const ProfileStore& profile) {
    return profile.Get(profile::kRedirectValue);
}

}  // namespace skenvara
