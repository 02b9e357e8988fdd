#pragma once
// Edits the user's ~/.xscreensaver as text: adds a screen saver to its `programs:` list and makes it the
// one that runs (`mode: one`, `selected:` its index), and takes that out again. The file is read the
// way the daemon reads it (backslash-newline joins lines, "\n" separates list entries, a leading "-"
// disables an entry, blank entries do not count), and every edit touches only the bytes it must, so that
// removing right after adding gives back the file byte for byte. A file that the daemon itself would
// call unparsable is refused, never rewritten.
#include <optional>
#include <string>
#include <vector>

namespace skenvara {

// What an install changed, so that the removal can put it back.
struct XscreensaverUndo {
    bool file_created = false;      // there was no file
    bool newline_added = false;     // the file's last line had no line end
    bool programs_created = false;  // there was no `programs:` entry
    bool line_added = true;         // false: the list already held the screen saver (maybe disabled)
    // The text after the colon as it was; nullopt when the entry was missing.
    std::optional<std::string> mode;
    std::optional<std::string> selected;
};

// One line per field; the values escaped so that any text survives.
std::string EncodeXscreensaverUndo(const XscreensaverUndo& undo);
std::optional<XscreensaverUndo> DecodeXscreensaverUndo(const std::string& text);

// The command of a screen saver program at `path` as the daemon runs it through the shell: the path as it
// stands when the shell takes it as one word (as the daemon's own entries are written, and the only form
// that the settings program shows as installed), else in single quotes; then "-root". nullopt when the
// path is not absolute or holds a control character.
std::optional<std::string> XscreensaverCommand(const std::string& path);

// `text` as one word of a shell command line: as it stands where the shell takes it so, else in single
// quotes.
std::string ShellWord(const std::string& text);

// The list and the selection as the daemon reads them.
struct XscreensaverList {
    std::vector<std::string> programs;  // each entry's command, disabled ones included
    std::optional<int> selected;
    std::string mode;  // lower case; "" when the file has none
};
// nullopt when the file cannot be parsed.
std::optional<XscreensaverList> ReadXscreensaverList(const std::string& text);

// Adds `"name" path -root` to the list unless an entry already starts the program at `path` (a disabled
// one is enabled), and selects it. `text` is the file's content ("" with `file_exists` false for a
// missing file). False with a reason, and `text` unchanged, when the file cannot be parsed or the name or
// path cannot be written. `index` receives the entry's position in the list, counted from 0.
bool AddXscreensaverProgram(std::string& text, bool file_exists, const std::string& name,
                            const std::string& path, XscreensaverUndo* undo, int* index, std::string* error);

// Removes every entry that starts the program at `path`, whatever else its command holds (quotes,
// "--root", other options: the settings program rewrites entries). Only when the selection is still on
// that entry are `mode:` and `selected:` put back as `undo` says (without a record, the two entries are
// removed so that the daemon's defaults apply); a selection further down the list moves up by one.
// `found` tells whether an entry was there. False with a reason, `text` unchanged, when the file cannot
// be parsed.
bool RemoveXscreensaverProgram(std::string& text, const std::string& path, const XscreensaverUndo* undo,
                               bool* found, std::string* error);

}  // namespace skenvara
