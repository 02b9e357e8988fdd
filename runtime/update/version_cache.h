#pragma once
// The update cache of one screen saver: a folder per published scene version under the user's data folder
// ($XDG_DATA_HOME/skenvara/cache/<module title>/VersionNNN), each holding the page block, the fetched
// files and the compiled scene. A run builds the next version in a private staging folder and publishes it
// by one rename once its scene compiled, so a failed or stopped run never touches a published version,
// and "the latest version" is always the newest folder that holds a readable scene.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/special_folders.h"

namespace skenvara {

class VersionCache {
public:
    // `root` is GetUpdateCacheRoot() outside tests; `title` the screen saver's module title.
    VersionCache(std::string root, std::string title);

    // False when the title cannot name a folder (empty, a path, "." or "..") or the root is unknown.
    bool usable() const;
    const std::string& title() const { return title_; }
    // root/title.
    std::string TitleFolder() const;
    // The names inside a version folder.
    std::string SceneFileName() const { return title_ + ".vdq"; }
    std::string BlockFileName() const { return title_ + ".qel"; }

    // "Version%03d" (more digits once past 999).
    static std::string VersionName(int number);
    // The number of a "VersionNNN" folder name (three or more digits), nullopt for any other name.
    static std::optional<int> ParseVersionName(std::string_view name);

    // The numbers of every version folder (real folders, not symbolic links), ascending.
    std::vector<int> VersionNumbers() const;
    // The newest version whose folder holds a scene with a readable header, -1 when there is none; its
    // folder in `folder` when asked.
    int ScanVersionFolders(std::string* folder = nullptr) const;
    // The scene file of that version, "" when there is none.
    std::string LatestScenePath() const;
    std::string VersionFolder(int number) const;
    // True when `folder` holds this title's scene file as a regular file with a scene header.
    bool HoldsValidScene(const std::string& folder) const;

    // Creates the title folder when needed and a new private staging folder in it. "" with a reason on
    // failure.
    std::string MakeStagingFolder(std::string* error = nullptr) const;
    // Renames a staging folder into place as the version after the highest existing number. The number
    // published in `number`. False with a reason when it cannot be renamed (the staging folder is left).
    bool Publish(const std::string& staging, int* number, std::string* error = nullptr) const;
    // Removes the version folders older than the latest valid one, and staging folders older than an hour
    // (left by a run that was killed). False when one could not be removed.
    bool PurgeOldVersions() const;

private:
    std::string root_;
    std::string title_;
};

}  // namespace skenvara
