#pragma once
// What the installer program does, with or without its window: install the screen saver appended to its
// own file for the current user, or remove it, and say how that went in one sentence.
#include <functional>
#include <string>

namespace skenvara {

enum class InstallerAction { Install, Remove };

enum class InstallerResult {
    Done,
    InstalledNoHost,   // installed, but nothing on this desktop shows X11 screen savers
    InstalledLacking,  // installed, but its check names libraries or files missing here
    Failed,
};

struct InstallerOutcome {
    InstallerResult result = InstallerResult::Failed;
    std::string message;  // for the user
    bool ok() const { return result == InstallerResult::Done || result == InstallerResult::InstalledNoHost; }
    // The exit status of the program's --install and --remove.
    int exit_status() const {
        switch (result) {
            case InstallerResult::Done:
                return 0;
            case InstallerResult::InstalledNoHost:
                return 3;
            case InstallerResult::InstalledLacking:
                return 4;
            case InstallerResult::Failed:
                break;
        }
        return 1;
    }
};

// `own_path` is the installer file; the screen saver's name comes from its file name. Installing, when
// the screen saver's pages or Flash movies need what this system lacks, `say_first` gets
// InstallerNotice's text once the installer is checked, before anything is written; without `say_first`
// nothing is asked. Call it with `say_first` while the program has one thread.
InstallerOutcome RunInstallerAction(InstallerAction action, const std::string& own_path,
                                    const std::function<void(const std::string&)>& say_first = {});

// What the screen saver in the installer at `own_path` needs from this system and the installer does
// not carry (the web engine for pages, Ruffle for Flash movies), in words a user can act on; "" when
// nothing is missing or the installer cannot be read. Call it while the program has one thread.
std::string InstallerNotice(const std::string& own_path);

// The path of this program's own file, "" when it cannot be read.
std::string OwnInstallerPath();

// What the installed screen saver at `saver`, with the libraries carried for it in `library_folder` ("" for
// none), lacks here: first every library the system's loader does not find, else what the saver says when
// it checks itself ("--check": its window's plugin, modules and scene, without a window); one line each
// with the Debian package to install where known; "" when it can play in full here.
std::string MissingForSaver(const std::string& saver, const std::string& library_folder);

// The text of a runtime string id with %1, %2 replaced by `first` and `second`.
std::string InstallerText(int id, const std::string& first = {}, const std::string& second = {});

}  // namespace skenvara
