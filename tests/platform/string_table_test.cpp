#include "platform/string_table.h"

#include <gtest/gtest.h>

#include "platform/text_lines.h"

namespace skenvara {
namespace {

TEST(StringTableTest, LooksUpEachProgramsOwnTexts) {
    EXPECT_EQ(LoadString(StringTable::Builder, 33001), "Image/Text");
    EXPECT_EQ(LoadString(StringTable::Builder, 33016), "HideHTML");
    EXPECT_EQ(LoadString(StringTable::Builder, 33957), "\ntext bitmap cannot be made.");
    // The scene header is the same text in both programs, under different ids.
    EXPECT_EQ(LoadString(StringTable::Builder, 33913), LoadString(StringTable::Runtime, 34026));
    EXPECT_FALSE(LoadString(StringTable::Builder, 33913).empty());
    EXPECT_TRUE(LoadString(StringTable::Builder, 1).empty());
    EXPECT_TRUE(LoadString(StringTable::Runtime, 65535).empty());
}

TEST(TextLinesTest, OnlyACarriageReturnBelongsToTheBreak) {
    const auto lines = SplitLines("ab\r\ncd\nef\r\r\n\ngh");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "ab");
    EXPECT_EQ(lines[1], "cd");
    EXPECT_EQ(lines[2], "ef\r");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "gh");
    EXPECT_EQ(GetFirstNonEmptyLine("\r\n\r\n  x\r\ny"), "  x");
    EXPECT_EQ(GetFirstNonEmptyLine("\n\r\n"), "");
    EXPECT_EQ(GetFirstNonEmptyLine("last"), "last");
}

}  // namespace
}  // namespace skenvara
