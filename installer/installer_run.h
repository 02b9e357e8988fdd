#pragma once
// What the installer program does, with or without its window: install the screen saver appended to its
// own file for the current user, or remove it, and say how that went in one sentence.
#include <string>

namespace skenvara {

enum class InstallerAction { Install, Remove };

struct InstallerOutcome {
    bool ok = false;
    std::string message;  // for the user
};

// `own_path` is the installer file; the screen saver's name comes from its file name.
InstallerOutcome RunInstallerAction(InstallerAction action, const std::string& own_path);

// The path of this program's own file, "" when it cannot be read.
std::string OwnInstallerPath();

// The text of a runtime string id with %1, %2 replaced by `first` and `second`.
std::string InstallerText(int id, const std::string& first = {}, const std::string& second = {});

}  // namespace skenvara
