#pragma once
// The user's well-known folders, after the XDG base directory and user-dirs conventions.
#include <string>

namespace skenvara {

enum class SpecialFolder {
    Home,       // $HOME
    Documents,  // XDG_DOCUMENTS_DIR of user-dirs.dirs, else the home folder
    Desktop,    // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
    Config,     // $XDG_CONFIG_HOME, else ~/.config (settings)
    Data,       // $XDG_DATA_HOME, else ~/.local/share (the application's own data)
    Cache,      // $XDG_CACHE_HOME, else ~/.cache (data that can be fetched or made again)
};

// The folder's path without a trailing "/", or "" when the home folder is unknown. The folder is not
// created.
std::string GetSpecialFolderPath(SpecialFolder folder);

// $XDG_DATA_HOME, else ~/.local/share; "" when neither is known.
std::string GetAppDataFolder();
// The root of every web screen saver's update cache: GetAppDataFolder() + "/skenvara/cache" ("" without a
// home). The runtime keeps one folder per screen saver below it; the builder's Clean cache empties one.
std::string GetUpdateCacheRoot();

}  // namespace skenvara
