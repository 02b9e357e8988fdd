#pragma once
// The Make dialog's rules without its widgets: when Make may be pressed, what the folder status line says,
// and what Make checks before the dialog closes. Tested as tables.
#include <string>
#include <string_view>

namespace skenvara {

// The dialog's choices as the rules see them.
struct MakeChoices {
    int player_type = 0;  // 0, 1 Internet screen savers, 2 standard
    bool scr = true;      // the screen saver file
    bool exe = false;     // the installer file
    bool src = true;      // the Internet files
    std::string url;
    std::string file_name;
    std::string folder;
    bool empty_player = false;
};

// Make is enabled when the folder and the file name are set, and: for a standard screen saver (or an
// empty player) the screen saver or the installer is wanted; for an Internet screen saver the URL is set
// and any of the three files is wanted.
bool MakeButtonEnabled(const MakeChoices& choices);

// Which of the dialog's controls take input besides Make. A standard screen saver never goes on line:
// the Internet controls and HTTP authentication are off for it; the user name and password follow the
// authentication box (`authenticate`), the upload box the upload files.
struct MakeEnabling {
    bool internet = true;
    bool authentication = true;
    bool credentials = false;
    bool upload = false;
    bool operator==(const MakeEnabling&) const = default;
};
MakeEnabling MakeControlsEnabled(const MakeChoices& choices, bool authenticate);

// What the folder status line shows, as the id of its text; 0 for an empty folder text (nothing shown).
int FolderStatusId(std::string_view folder);

// The checks of Make, in order. Ok: the dialog may close.
enum class MakeCheck { Ok, FolderNotMade, BadFileName };
// Makes every missing folder of `folder`, then checks the file name (letters, digits and "_").
MakeCheck CheckMakeChoices(const MakeChoices& choices);

}  // namespace skenvara
