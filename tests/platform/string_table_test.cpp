#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "platform/text_lines.h"
#include "resources/string_ids.h"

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

// The generated names lead to their own table's texts: the same id may mean another text in the other table.
TEST(StringTableTest, NamesLeadToTheirOwnTablesTexts) {
    namespace b = strings::builder;
    namespace r = strings::runtime;
    EXPECT_EQ(LoadString(StringTable::Builder, b::kChooseImage), "You have to choose the image.");
    EXPECT_EQ(LoadString(StringTable::Builder, b::kTextBitmapFailed), "\ntext bitmap cannot be made.");
    EXPECT_EQ(LoadString(StringTable::Builder, b::kEllipsis), "...");
    EXPECT_EQ(LoadString(StringTable::Runtime, r::kUserAgent), "ZORV Download Client v4.5");
    EXPECT_EQ(LoadString(StringTable::Runtime, r::kIntervalTimeValue), "IntervalTime");
    EXPECT_EQ(LoadString(StringTable::Builder, b::kSceneArchiveHeader),
              LoadString(StringTable::Runtime, r::kSceneArchiveHeader));
    // 33004 names the "Hide" command type in the builder, the profile key in the runtime.
    EXPECT_EQ(LoadString(StringTable::Runtime, r::kProfileKey), "Velquorin\\Screen Saver");
}

// CommandTypeName() adds the type code to the first name's id: the sixteen names must stay one run, in the
// order of the type codes.
TEST(StringTableTest, CommandTypeNamesAreOneRunInTypeOrder) {
    namespace b = strings::builder;
    const std::pair<int, const char*> names[] = {
        {b::kCommandTypeNameImageText, "Image/Text"},
        {b::kCommandTypeNameShow, "Show"},
        {b::kCommandTypeNameMove, "Move"},
        {b::kCommandTypeNameHide, "Hide"},
        {b::kCommandTypeNameWait, "Wait"},
        {b::kCommandTypeNameCls, "Cls"},
        {b::kCommandTypeNameRepeat, "Repeat"},
        {b::kCommandTypeNameUntil, "Until"},
        {b::kCommandTypeNameLine, "Line"},
        {b::kCommandTypeNameMedia, "Multimedia/Flash"},
        {b::kCommandTypeNamePlay, "Play"},
        {b::kCommandTypeNameStop, "Stop"},
        {b::kCommandTypeNameComment, "Comment"},
        {b::kCommandTypeNameUrl, "Url"},
        {b::kCommandTypeNameShowHtml, "ShowHTML"},
        {b::kCommandTypeNameHideHtml, "HideHTML"},
    };
    for (int code = 0; code < static_cast<int>(std::size(names)); ++code) {
        EXPECT_EQ(names[code].first, b::kCommandTypeNameImageText + code) << names[code].second;
        EXPECT_EQ(LoadString(StringTable::Builder, b::kCommandTypeNameImageText + code), names[code].second);
    }
}

// Marks are read from the text only: a value that holds a mark (a path with "%2" in it) stands as given.
TEST(StringTableTest, FillMarksReadsTheMarksFromTheTextOnly) {
    EXPECT_EQ(FillMarks("Copy %1 to %2?", {"/tmp/a%2b", "/srv"}), "Copy /tmp/a%2b to /srv?");
    EXPECT_EQ(FillMarks("%2 before %1", {"one", "two"}), "two before one");
    EXPECT_EQ(FillMarks("%1 and %1 again", {"x"}), "x and x again");
    // Marks with no value, %0, a lone % and one at the end stay.
    EXPECT_EQ(FillMarks("%1 %3 %0 100% %", {"a", "b"}), "a %3 %0 100% %");
    EXPECT_EQ(FillMarks("", {"a"}), "");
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
