/*
 * Resolves the home, config, data, cache, documents and desktop folders after the XDG rules. Every
 * path is absolute and has no trailing '/'. HomeFolder comes first, from $HOME or else the
 * password database, and each other folder is derived from it. Documents and Desktop are read from
 * user-dirs.dirs in the resolved config folder. Nothing is cached, so each call reads the
 * environment again.
 */
#include "platform/util/special_folders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/util/path_util.h"

namespace skenvara {
namespace {

// An environment variable that holds an absolute path; relative values are ignored, as the XDG rules ask.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return WithoutTrailingSlashes(value);
}

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    // getpwuid_r fills strings into this buffer; a failure, a missing entry or a relative home
    // gives "".
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return WithoutTrailingSlashes(found->pw_dir);
    return {};
}

std::string BaseFolder(const char* variable, const std::string& home, const char* fallback) {
    std::string path = AbsoluteEnv(variable);
    if (!path.empty() || home.empty()) return path;
    // E.g. home "/home/u" gives "/home/u/.config"; home "/" gives "/.config" rather than
    // "//.config".
    return home == "/" ? std::string("/") + fallback : home + "/" + fallback;
}

// The value of `key` in user-dirs.dirs (lines of the form XDG_DESKTOP_DIR="$HOME/Desktop"), or "" when the
// file or the line is missing or malformed.
std::string UserDir(const std::string& config, const std::string& home, std::string_view key) {
    if (config.empty()) return {};
    // The "e" mode flag (glibc) opens the file close-on-exec.
    std::FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "re");
    if (!file) return {};
    std::string result;
    char line[4096];
    // The file is a handful of lines; a bound keeps a stray huge file from being read whole.
    for (int count = 0; count < 1000 && std::fgets(line, sizeof line, file); ++count) {
        std::string_view text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        // Expects key="value", e.g. XDG_DESKTOP_DIR="$HOME/Desktop"; other lines are skipped.
        if (text.substr(0, key.size()) != key || text.substr(key.size(), 2) != "=\"" || text.back() != '"' ||
            text.size() < key.size() + 3)
            continue;
        std::string_view value = text.substr(key.size() + 2, text.size() - key.size() - 3);
        // "$HOME" counts only as a whole prefix, so "$HOMEX" is skipped; with home "/home/u" the
        // value above gives "/home/u/Desktop".
        if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            result = home == "/" ? std::string(value.substr(5)) : home + std::string(value.substr(5));
            // Home "/" with the value "$HOME" alone leaves "", which stands for the root.
            if (result.empty()) result = "/";
        } else if (!value.empty() && value[0] == '/') {
            result = std::string(value);
        } else {
            continue;
        }
    }
    std::fclose(file);
    return WithoutTrailingSlashes(result);
}

}  // namespace

std::string GetSpecialFolderPath(SpecialFolder folder) {
    std::string home = HomeFolder();
    switch (folder) {
        case SpecialFolder::Home:
            return home;
        case SpecialFolder::Config:
            return BaseFolder("XDG_CONFIG_HOME", home, ".config");
        case SpecialFolder::Data:
            return BaseFolder("XDG_DATA_HOME", home, ".local/share");
        case SpecialFolder::Cache:
            return BaseFolder("XDG_CACHE_HOME", home, ".cache");
        case SpecialFolder::Documents: {
            std::string dir =
                UserDir(BaseFolder("XDG_CONFIG_HOME", home, ".config"), home, "XDG_DOCUMENTS_DIR");
            return dir.empty() ? home : dir;
        }
        case SpecialFolder::Desktop: {
            std::string dir =
                UserDir(BaseFolder("XDG_CONFIG_HOME", home, ".config"), home, "XDG_DESKTOP_DIR");
            if (!dir.empty() || home.empty()) return dir;
            // Without a user-dirs entry, home "/" gives "/Desktop".
            return home == "/" ? "/Desktop" : home + "/Desktop";
        }
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

std::string GetAppDataFolder() {
    return GetSpecialFolderPath(SpecialFolder::Data);
}

std::string GetUpdateCacheRoot() {
    const std::string data = GetAppDataFolder();
    return data.empty() ? std::string() : data + "/skenvara/cache";
}

}  // namespace skenvara
