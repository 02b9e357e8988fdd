// The ~/.xscreensaver editor: each kind of file the daemon reads gets our entry and the selection, and
// removing it gives the file back byte for byte; files the daemon would not parse are refused unchanged.
#include "make/install/xscreensaver_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace skenvara {
namespace {

const std::string kPath = "/home/u/.local/share/skenvara/savers/Demo.scr";
const std::string kEntry = "\"Demo\" " + kPath + " -root";

// As xscreensaver-settings 6 writes it: a tab-aligned list, each entry ended by "\n" and a backslash line
// end, a long command folded over two lines, the list's last line empty.
const std::string kWritten =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t-1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
    "  GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
    "-\t\t\t\txflame -root\t\t\t\t    \\n\\\n"
    "\t\t\t\t\"Long\" xanalogtv -root -cols 8 -rows 8 -very-long-option  \\\n"
    "\t\t\t\t  -another-long-option 12\t\t    \\n\\\n"
    "\n"
    "\n"
    "pointerHysteresis:\t10\n";

struct Case {
    const char* what;
    std::string before;
    int index;                    // our entry's place in the list
    std::string expect_contains;  // a piece of the installed file
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class AddRemoveTest : public ::testing::TestWithParam<Case> {};

TEST_P(AddRemoveTest, AddsSelectsAndRemovesByteForByte) {
    const Case& c = GetParam();
    const bool exists = std::string(c.what) != "absent";
    std::string text = c.before;
    XscreensaverUndo undo;
    int index = -1;
    std::string error;
    ASSERT_TRUE(AddXscreensaverProgram(text, exists, "Demo", kPath, &undo, &index, &error)) << error;
    EXPECT_EQ(index, c.index);
    EXPECT_NE(text.find(c.expect_contains), std::string::npos) << text;
    EXPECT_NE(text.find("ode:\t\tone"), std::string::npos) << text;  // "Mode:" keeps its capital
    EXPECT_NE(text.find("selected:\t" + std::to_string(c.index)), std::string::npos) << text;
    EXPECT_EQ(text.find("random"), std::string::npos);

    // A second install finds the entry: no second line, the same file.
    std::string again = text;
    XscreensaverUndo undo2;
    ASSERT_TRUE(AddXscreensaverProgram(again, true, "Demo", kPath, &undo2, &index, &error)) << error;
    EXPECT_EQ(again, text);
    EXPECT_FALSE(undo2.line_added);

    // The record travels through its file form.
    const auto decoded = DecodeXscreensaverUndo(EncodeXscreensaverUndo(undo));
    ASSERT_TRUE(decoded);
    bool found = false;
    ASSERT_TRUE(RemoveXscreensaverProgram(text, kPath, &*decoded, &found, &error)) << error;
    EXPECT_TRUE(found);
    EXPECT_EQ(text, c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AddRemoveTest,
    ::testing::Values(Case{"absent", "", 0, "programs:\\\n\t\t\t\t" + kEntry + "\\n\n"},
                      Case{"empty", "", 0, kEntry},
                      Case{"no_programs", "timeout:\t0:10:00\nmode:\t\trandom\n", 0, kEntry},
                      Case{"no_final_newline", "timeout:\t0:10:00\nselected:\t3", 0, kEntry},
                      Case{"programs_last_without_newline",
                           "mode: random\nprograms: maze -root \\n\\\n\tqix -root", 2,
                           "qix -root\\n\\\n\t\t\t\t" + kEntry},
                      Case{"as_written", kWritten, 4,
                           "-another-long-option 12\t\t    \\n\\\n\t\t\t\t" + kEntry + "\\n\\\n\n"},
                      Case{"empty_programs", "programs:\n", 0, "programs:\\\n\t\t\t\t" + kEntry + "\\n\n"},
                      Case{"blank_programs", "programs:\t\t\\\n\t\\n\\\n\n", 0, kEntry},
                      Case{"comments_and_keys_in_capitals",
                           "! old\n; note\n  # indented\nMode: random\nPROGRAMS: maze -root\n", 1,
                           "maze -root\\n\\\n\t\t\t\t" + kEntry}),
    [](const auto& p) { return std::string(p.param.what); });

// The list as the daemon reads it: the entry at the index we chose, enabled.
TEST(XscreensaverFileTest, OurDisabledLineIsEnabledInPlaceAndRemovedLater) {
    const std::string before =
        "programs:\t\\\n\tmaze -root \\n\\\n-\t" + kEntry + " \\n\\\n\tqix -root\\n\nselected: 2\n";
    std::string text = before;
    XscreensaverUndo undo;
    int index = -1;
    std::string error;
    ASSERT_TRUE(AddXscreensaverProgram(text, true, "Demo", kPath, &undo, &index, &error)) << error;
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(undo.line_added);
    EXPECT_NE(text.find("\\n\\\n\t" + kEntry), std::string::npos) << text;  // the "-" went
    EXPECT_NE(text.find("selected:\t1"), std::string::npos);
    bool found = false;
    ASSERT_TRUE(RemoveXscreensaverProgram(text, kPath, &undo, &found, &error)) << error;
    // The line goes; the old selection (qix, behind ours) moves up to keep pointing at qix.
    EXPECT_EQ(text, "programs:\t\\\n\tmaze -root \\n\\\n\tqix -root\\n\nselected:\t1\n");
}

TEST(XscreensaverFileTest, ASelectionPastOursMovesUpAndOneBeforeItStays) {
    for (const auto& [selected, expect] : {std::pair{"5", "4"}, std::pair{"0", "0"}}) {
        std::string text = "selected: 9\nprograms: a\\n\\\nb\n";
        XscreensaverUndo undo;
        std::string error;
        ASSERT_TRUE(AddXscreensaverProgram(text, true, "Demo", kPath, &undo, nullptr, &error));
        // The user picks another saver while ours is installed.
        text.replace(text.find("selected:\t2"), 11, std::string("selected: ") + selected);
        bool found = false;
        ASSERT_TRUE(RemoveXscreensaverProgram(text, kPath, &undo, &found, &error)) << error;
        EXPECT_NE(text.find(std::string("selected: ") + expect + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("mode:\t\tone"), std::string::npos) << "the user's own choice stays";
    }
}

TEST(XscreensaverFileTest, WithoutARecordTheSelectionGoesBackToTheDaemonsDefaults) {
    std::string text = "mode: random\nselected: 4\nprograms: maze -root\n";
    std::string error;
    ASSERT_TRUE(AddXscreensaverProgram(text, true, "Demo", kPath, nullptr, nullptr, &error));
    bool found = false;
    ASSERT_TRUE(RemoveXscreensaverProgram(text, kPath, nullptr, &found, &error));
    EXPECT_TRUE(found);
    EXPECT_EQ(text, "programs: maze -root\n");
}

TEST(XscreensaverFileTest, UnparsableFilesAreRefusedUnchanged) {
    const std::pair<const char*, std::string> cases[] = {
        {"no colon", "mode: one\nthis is not a setting\n"},
        {"twice", "programs: a\nprograms: b\n"},
        {"continued past the end", "mode: one\nprograms: a \\n\\\n"},
        {"lone backslash", "\\\n"},
        {"nul byte", std::string("mode: one\n\0\n", 12)},
        {"too large", std::string(2 << 20, '#')},
    };
    for (const auto& [what, before] : cases) {
        std::string text = before, error;
        EXPECT_FALSE(AddXscreensaverProgram(text, true, "Demo", kPath, nullptr, nullptr, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(text, before) << what;
        bool found = true;
        EXPECT_FALSE(RemoveXscreensaverProgram(text, kPath, nullptr, &found, &error)) << what;
        EXPECT_EQ(text, before) << what;
    }
}

// The command as the daemon's own entries are written: a path that the shell takes as one word stands
// bare (the settings program shows a quoted one as not installed); any other is quoted for the shell, a
// quote closed, escaped and reopened, and a backslash doubled for the file's own escapes.
TEST(XscreensaverFileTest, PathsAreWrittenBareWhereTheShellAllowsElseQuoted) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/.local/share/skenvara/savers/Demo.scr",
         "/home/u/.local/share/skenvara/savers/Demo.scr -root"},
        {"/home/j\xc3\xbcrgen/x_1+2,3@4%5:6.scr", "/home/j\xc3\xbcrgen/x_1+2,3@4%5:6.scr -root"},
        {"/home/a b/x.scr", "'/home/a b/x.scr' -root"},
        {"/home/o'neil/x.scr", "'/home/o'\"'\"'neil/x.scr' -root"},
        {"/home/$USER/x.scr", "'/home/$USER/x.scr' -root"},
        {"/home/a*/x.scr", "'/home/a*/x.scr' -root"},
    };
    for (const auto& [path, command] : cases) EXPECT_EQ(XscreensaverCommand(path), command) << path;
    EXPECT_FALSE(XscreensaverCommand("relative/x.scr"));
    EXPECT_FALSE(XscreensaverCommand("/home/a\nb/x.scr"));
    std::string text;
    std::string error;
    ASSERT_TRUE(
        AddXscreensaverProgram(text, false, "Demo", "/home/back\\slash/x.scr", nullptr, nullptr, &error));
    EXPECT_NE(text.find("'/home/back\\\\slash/x.scr'"), std::string::npos) << text;
    EXPECT_FALSE(AddXscreensaverProgram(text, true, "De\"mo", kPath, nullptr, nullptr, &error));
}

const std::string kGoldenPath = "/home/user/.local/share/skenvara/savers/Demo.scr";

// Files that xscreensaver-settings wrote after a change (settings_files/regenerate.sh made them with the
// real program from the *.before files): each entry spread over three lines, "--root", the system-wide
// list merged in. Removing finds our entry by its path, and puts the selection back only while it is
// still on our entry.
struct SettingsCase {
    const char* name;        // settings_files/<name>.xscreensaver
    const char* installed;   // settings_files/<installed>.before: the file as the install left it
    const char* user_file;   // the file before the install (settings_files/<user_file>.before); "" none
    bool selection_on_ours;  // the settings program left the selection on our entry
    const char* mode_after;  // after the removal
    std::optional<int> selected_after;  // nullopt: as it was before the removal, on the same program
};

std::string ReadSettingsFile(const std::string& name) {
    std::ifstream in(std::string(SKENVARA_SETTINGS_FILES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

bool RunsOurs(const std::string& command) {
    return command.find(kGoldenPath) != std::string::npos;
}

TEST(XscreensaverSettingsFilesTest, OurEntryIsFoundAndRemovedWhateverTheSettingsProgramWrote) {
    const SettingsCase cases[] = {
        {"blank_after", "installed", "", true, "", std::nullopt},
        {"quoted_blank_after", "installed_quoted", "", true, "", std::nullopt},
        {"user_file_blank_after", "installed_over_user_file", "user_file", true, "random", 1},
        {"other_selected", "installed", "", false, "one", std::nullopt},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What the install wrote, and its record.
        std::string installed = c.user_file[0] ? ReadSettingsFile(std::string(c.user_file) + ".before") : "";
        XscreensaverUndo undo;
        int index = -1;
        std::string error;
        ASSERT_TRUE(AddXscreensaverProgram(installed, c.user_file[0] != 0, "Demo", kGoldenPath, &undo, &index,
                                           &error))
            << error;
        // The quoted file is what an older install wrote; the others start from what an install writes now.
        if (std::string(c.installed) != "installed_quoted") {
            ASSERT_EQ(installed, ReadSettingsFile(std::string(c.installed) + ".before"));
        }

        const std::string rewritten = ReadSettingsFile(std::string(c.name) + ".xscreensaver");
        const auto before = ReadXscreensaverList(rewritten);
        ASSERT_TRUE(before);
        ASSERT_EQ(std::count_if(before->programs.begin(), before->programs.end(), RunsOurs), 1);
        ASSERT_TRUE(before->selected);
        const std::string selected_program = before->programs.at(static_cast<size_t>(*before->selected));
        EXPECT_EQ(RunsOurs(selected_program), c.selection_on_ours);

        // Installing again finds the entry: no second one.
        std::string again = rewritten;
        int again_index = -1;
        ASSERT_TRUE(AddXscreensaverProgram(again, true, "Demo", kGoldenPath, nullptr, &again_index, &error))
            << error;
        EXPECT_EQ(ReadXscreensaverList(again)->programs, before->programs);
        EXPECT_TRUE(RunsOurs(before->programs.at(static_cast<size_t>(again_index))));

        std::string text = rewritten;
        bool found = false;
        ASSERT_TRUE(RemoveXscreensaverProgram(text, kGoldenPath, &undo, &found, &error)) << error;
        EXPECT_TRUE(found);
        const auto after = ReadXscreensaverList(text);
        ASSERT_TRUE(after);
        std::vector<std::string> expected = before->programs;
        expected.erase(std::remove_if(expected.begin(), expected.end(), RunsOurs), expected.end());
        EXPECT_EQ(after->programs, expected);
        EXPECT_EQ(after->mode, c.mode_after);
        if (c.selection_on_ours) {
            EXPECT_EQ(after->selected, c.selected_after);
        } else {
            ASSERT_TRUE(after->selected);
            EXPECT_EQ(after->programs.at(static_cast<size_t>(*after->selected)), selected_program);
        }
    }
}

// Entries written by hand: quotes of either kind, backslashes, options before and after "-root".
TEST(XscreensaverFileTest, AnEntryIsFoundByItsProgramWhateverSurroundsIt) {
    const std::string path = "/home/u/savers/Demo.scr";
    const char* commands[] = {
        "/home/u/savers/Demo.scr -root",      "/home/u/savers/Demo.scr --root -fps",
        "'/home/u/savers/Demo.scr' -root",    "\"/home/u/savers/Demo.scr\"  --root",
        "/home/u/'savers'/Demo.scr",
        "/home/u/sa\\\\vers/Demo.scr\t-root",  // the file's "\\" is the shell's "\"
        "/home/u/sav\"ers\"/Demo.scr -root",
    };
    for (const char* command : commands) {
        const std::string before = std::string("mode: random\nprograms: maze -root\\n\\\n  \"Mine\" ") +
                                   command + "\\n\\\n qix -root\nselected: 2\n";
        std::string text = before, error;
        int index = -1;
        ASSERT_TRUE(AddXscreensaverProgram(text, true, "Demo", path, nullptr, &index, &error)) << error;
        EXPECT_EQ(index, 1) << command;
        EXPECT_EQ(ReadXscreensaverList(text)->programs.size(), 3u) << command;
        bool found = false;
        text = before;
        ASSERT_TRUE(RemoveXscreensaverProgram(text, path, nullptr, &found, &error)) << error;
        EXPECT_TRUE(found) << command;
        EXPECT_EQ(text, "mode: random\nprograms: maze -root\\n\\\n qix -root\nselected: 1\n") << command;
    }
    // Not ours: another program, a longer path, ours only as an argument, an open quote.
    for (const char* command : {"/home/u/savers/Demo.scr2 -root", "/home/u/savers/Other.scr -root",
                                "xterm -e /home/u/savers/Demo.scr", "'/home/u/savers/Demo.scr -root"}) {
        std::string text = std::string("programs: ") + command + "\n", error;
        bool found = true;
        ASSERT_TRUE(RemoveXscreensaverProgram(text, path, nullptr, &found, &error)) << error;
        EXPECT_FALSE(found) << command;
    }
}

}  // namespace
}  // namespace skenvara
