#pragma once
// Installs a screen saver for the current user and removes it again:
//   the program    ${XDG_DATA_HOME:-~/.local/share}/skenvara/savers/NAME.scr (mode 0755)
//   the list       one entry in `programs:` of ~/.xscreensaver, selected as the one that runs
//   MATE's entry   ${XDG_DATA_HOME:-~/.local/share}/applications/screensavers/skenvara-NAME.desktop
//   its icon       NAME.png beside the program: the large icon of the program's slot
//   the record     NAME.install beside the program: what the list edit changed, for the removal, and the
//                  name of the file it was installed from
//   what was made  skenvara-installs beside the programs: the folders the installs created and what the
//                  first of them changed in ~/.xscreensaver, taken back with the last screen saver
// Every file is written under a temporary name and renamed; ~/.xscreensaver is checked before anything
// is written, so that a file that cannot be edited leaves the user's files as they were.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace skenvara {

struct InstallPaths {
    std::string home;       // where ~/.xscreensaver lives
    std::string data_home;  // $XDG_DATA_HOME, else ~/.local/share

    // From the environment (HOME, else the password database; XDG_DATA_HOME). nullopt without a home.
    static std::optional<InstallPaths> ForCurrentUser();

    std::string xscreensaver_file() const { return home + "/.xscreensaver"; }
    std::string saver_folder() const { return data_home + "/skenvara/savers"; }
    std::string saver_path(const std::string& name) const { return saver_folder() + "/" + name + ".scr"; }
    std::string record_path(const std::string& name) const {
        return saver_folder() + "/" + name + ".install";
    }
    std::string icon_path(const std::string& name) const { return saver_folder() + "/" + name + ".png"; }
    std::string made_path() const { return saver_folder() + "/skenvara-installs"; }
    // The libraries installers carry: one folder per runtime build.
    std::string library_root() const { return data_home + "/skenvara/lib"; }
    std::string library_folder(const std::string& build) const { return library_root() + "/" + build; }
    std::string entry_folder() const { return data_home + "/applications/screensavers"; }
    std::string entry_path(const std::string& name) const {
        return entry_folder() + "/skenvara-" + name + ".desktop";
    }
};

// A screen saver's name: 1 to 64 letters, digits and "_".
bool IsScreenSaverName(const std::string& name);

// Installs `saver` (a whole screen saver file) as `name`. `index` receives its place in the daemon's list
// (from 0). `carried`, when not empty, is the bundle of libraries the installer carries for it
// (make/install/carried_libraries.h): checked whole before anything is written, installed into the
// folder of the saver's runtime build, and the installed saver's run path pointed there. False with a
// reason when anything failed; what this call had written by then is taken back. `from`, the title of the
// file the screen saver comes from (its installer's or its own), keeps two files whose names give the same
// screen saver name ("a b.run" and "a:b.run" both give "ab") from replacing each other: a screen saver
// installed from another file is refused.
bool InstallScreenSaver(const InstallPaths& paths, const std::string& name, std::span<const uint8_t> saver,
                        int* index, std::string* error, std::span<const uint8_t> carried = {},
                        const std::string& from = {});

// Installs the screen saver file at `scr_path` for the current user, named after its file title: what the
// Make command's Install step does with the file it made. `installed` receives the installed program's
// path. False with a reason.
bool InstallScreenSaverFile(const std::string& scr_path, int* index, std::string* error,
                            std::string* installed = nullptr);

// Removes what InstallScreenSaver wrote; with the last screen saver also the folders the installs created,
// and ~/.xscreensaver is put back as it was before the first install. False with a reason when
// ~/.xscreensaver cannot be edited (then nothing is removed), when a file cannot be removed, or when
// nothing of `name` was installed.
bool RemoveScreenSaver(const InstallPaths& paths, const std::string& name, std::string* error);

}  // namespace skenvara
