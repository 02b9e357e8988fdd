#pragma once
// What the installer program does, with or without its window: install the screen saver appended to its
// own file for the current user, or remove it, and say how that went in one sentence.
#include <string>

namespace skenvara {

enum class InstallerAction { Install, Remove };

enum class InstallerResult {
    Done,
    InstalledNoHost,  // installed, but nothing on this desktop shows X11 screen savers
    Failed,
};

struct InstallerOutcome {
    InstallerResult result = InstallerResult::Failed;
    std::string message;  // for the user
    bool ok() const { return result != InstallerResult::Failed; }
    // The exit status of the program's --install and --remove.
    int exit_status() const { return result == InstallerResult::Done ? 0 : ok() ? 3 : 1; }
};

// `own_path` is the installer file; the screen saver's name comes from its file name.
InstallerOutcome RunInstallerAction(InstallerAction action, const std::string& own_path);

// The path of this program's own file, "" when it cannot be read.
std::string OwnInstallerPath();

// The text of a runtime string id with %1, %2 replaced by `first` and `second`.
std::string InstallerText(int id, const std::string& first = {}, const std::string& second = {});

}  // namespace skenvara
