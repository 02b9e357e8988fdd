/*
 * Checks the builder options file. LoadSaveOptions saves when its flag is false and loads when it
 * is true, and the saved record is exactly 240 bytes with fields at fixed offsets. The cases cover
 * several situations. A missing file keeps the caller's options and creates nothing. A short file
 * is replaced by the defaults, which are written back, and an error is reported. A failed save
 * reports an error and keeps the options. A command registry loads and saves through its own path.
 * The last case checks the colour, font and line height chosen for a row by command kind and
 * disabled state.
 */
#include "engine/scene/builder_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "platform/file_io.h"
#include "tests/support/scratch_dir.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

class BuilderOptionsTest : public ::testing::Test {
protected:
    // Each test gets its own scratch directory; path names the options file inside it.
    test::ScratchDir scratch{"skenvara-options"};
    fs::path dir{scratch.path()};
    std::string path{scratch / "ytr.opt"};
};

// Copies 4 bytes at offset into an int32_t in host byte order. The caller must ensure offset + 4
// does not run past b.
int32_t IntAt(const ByteBuffer& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

TEST_F(BuilderOptionsTest, RecordLayoutAndRoundTrip) {
    CBuilderOptions o;
    o.tab_size = 4;
    o.wait_slice = 50;
    o.comment_font.SetFaceName("Courier New");
    o.disabled_colour = 0x808080;
    o.drag_colour = 0x123456;
    o.splash = 0;
    // false means save: the options are written to path.
    ASSERT_TRUE(LoadSaveOptions(o, path, false));
    ByteBuffer bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    ASSERT_EQ(bytes.size(), 240u);
    EXPECT_EQ(IntAt(bytes, 0), 4);
    EXPECT_EQ(IntAt(bytes, 12), 50);
    // The comment font's face name is read as a NUL-ended string starting at offset 76 + 28.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 76 + 28)), "Courier New");
    EXPECT_EQ(IntAt(bytes, 196), 0);         // normal colour
    EXPECT_EQ(IntAt(bytes, 200), 0x8000);    // comment colour
    EXPECT_EQ(IntAt(bytes, 204), 0x808080);  // disabled colour
    EXPECT_EQ(IntAt(bytes, 208), 0x123456);  // drag colour
    EXPECT_EQ(IntAt(bytes, 220), 1);         // clipboard on exit
    EXPECT_EQ(IntAt(bytes, 236), 0);         // splash

    // A fresh object loaded from the file must get back the values written above.
    CBuilderOptions back;
    ASSERT_TRUE(LoadSaveOptions(back, path, true));
    EXPECT_EQ(back.tab_size, 4);
    EXPECT_EQ(back.comment_font.FaceName(), "Courier New");
    EXPECT_EQ(back.drag_colour, 0x123456u);
    EXPECT_EQ(back.splash, 0);
}

TEST_F(BuilderOptionsTest, MissingFileKeepsTheOptionsAndCreatesNothing) {
    CBuilderOptions o;
    o.tab_size = 9;
    // Loading from a missing file still returns true.
    EXPECT_TRUE(LoadSaveOptions(o, path, true));
    EXPECT_EQ(o.tab_size, 9);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(BuilderOptionsTest, ShortFileIsReplacedByTheDefaults) {
    // 100 bytes, well short of the 240-byte record.
    std::ofstream(path, std::ios::binary) << std::string(100, '\x07');
    CBuilderOptions o;
    o.tab_size = 9;
    std::string error;
    EXPECT_FALSE(LoadSaveOptions(o, path, true, nullptr, &error));
    EXPECT_FALSE(error.empty());
    // The options are reset to the defaults: tab size 2 and the default face name.
    EXPECT_EQ(o.tab_size, 2);
    EXPECT_EQ(o.normal_font.FaceName(), "MS Sans Serif");
    EXPECT_EQ(fs::file_size(path), 240u);  // the defaults were written back at once
    CBuilderOptions again;
    again.tab_size = 7;
    // The file now holds the defaults, so this load succeeds and overwrites 7 with 2.
    EXPECT_TRUE(LoadSaveOptions(again, path, true));
    EXPECT_EQ(again.tab_size, 2);
}

TEST_F(BuilderOptionsTest, FailedSaveSaysSoAndKeepsTheOptions) {
    CBuilderOptions o;
    o.tab_size = 6;
    std::string error;
    EXPECT_FALSE(
        LoadSaveOptions(o, (dir / "no" / "such" / "folder" / "ytr.opt").string(), false, nullptr, &error));
    EXPECT_FALSE(error.empty());
    // The failed save left the in-memory options untouched.
    EXPECT_EQ(o.tab_size, 6);
}

TEST_F(BuilderOptionsTest, RegistryLoadsItsOptionsFile) {
    CBuilderOptions o;
    o.tab_size = 5;
    ASSERT_TRUE(LoadSaveOptions(o, path, false));
    // A registry built with a path loads its options from that file.
    CCommandRegistry registry(path);
    EXPECT_EQ(registry.GetOptions().tab_size, 5);
    registry.GetOptions().tab_size = 3;
    // Saves the changed tab size through the registry's own path, which a second registry then
    // reads.
    EXPECT_TRUE(registry.LoadSaveOptions(false));
    CCommandRegistry second(path);
    EXPECT_EQ(second.GetOptions().tab_size, 3);
    CCommandRegistry without_file;
    // A registry with no file falls back to the default tab size of 2.
    EXPECT_EQ(without_file.GetOptions().tab_size, 2);
}

TEST_F(BuilderOptionsTest, RowStyleByKind) {
    CBuilderOptions o;
    o.normal_font.height = -10;
    o.comment_font.height = -20;
    o.disabled_font.height = -30;
    o.CreateFonts(nullptr);
    CComment comment;
    CWait wait;
    EXPECT_EQ(o.GetRowColour(comment), 0x8000u);
    // A font height of -20 gives a line height of 20.
    EXPECT_EQ(o.GetRowLineHeight(comment), 20);
    EXPECT_EQ(o.GetRowColour(wait), 0u);
    EXPECT_EQ(o.GetRowFont(wait).height, -10);
    comment.SetDisabled(true);  // disabled wins over comment
    EXPECT_EQ(o.GetRowColour(comment), 0xC0C0C0u);
    EXPECT_EQ(o.GetRowLineHeight(comment), 30);
    o.wait_slice = 0;
    // A wait slice of 0 is raised to 1 ms.
    EXPECT_EQ(o.WaitSliceMs(), 1);
}

}  // namespace
}  // namespace skenvara
