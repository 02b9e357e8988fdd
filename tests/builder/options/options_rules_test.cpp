/*
 * Tests the pure rules behind the Options fields. StepBeep moves the beep value by wait slices,
 * RoundBeep rounds a typed value when its field is left, and BeepText shows 0 as "No".
 * ParseFieldInteger clamps typed numbers at plus or minus 2^31, and FieldInRange refuses any text
 * outside its bounds.
 */
#include "builder/options/options_rules.h"

#include <gtest/gtest.h>

namespace skenvara {
namespace {

// The cap is 50 slices: 5000 at a slice of 100, and 50 at a damaged slice of 0, which counts as 1
// ms. A value far above the cap still lands on 5000 even when stepping down.
TEST(OptionsRulesTest, BeepArrowsMoveInWaitSlices) {
    const struct {
        const char* why;
        int64_t value;
        int slice;
        bool up;
        int result;
    } cases[] = {
        {"up from No", 0, 100, true, 100},
        {"down at No stays No", 0, 100, false, 0},
        {"up stops at 50 slices", 5000, 100, true, 5000},
        {"down from between two steps starts at the step above", 150, 100, false, 100},
        {"up from between two steps", 150, 100, true, 200},
        {"down from an exact step", 300, 100, false, 200},
        {"a damaged slice of 0 counts as 1 ms", 7, 0, true, 8},
        {"slice 0 still stops at 50 steps", 9999, 0, true, 50},
        {"a saturated typed value", int64_t(1) << 31, 100, false, 5000},
        {"negative counts as No", -300, 100, true, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(StepBeep(c.value, c.slice, c.up), c.result) << c.why;
}

// 150 rounds up to 200 and 49 down to 0. With a slice of 0 the value stays 3, while with a slice
// of 1 the 50-slice cap turns 77 into 50.
TEST(OptionsRulesTest, BeepFieldRoundsToTheNearestSliceWhenLeft) {
    const struct {
        int64_t value;
        int slice;
        int result;
    } cases[] = {
        {149, 100, 100}, {150, 100, 200}, {9999, 100, 5000}, {0, 100, 0},
        {49, 100, 0},    {3, 0, 3},       {77, 1, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundBeep(c.value, c.slice), c.result) << c.value << " / " << c.slice;
    EXPECT_EQ(BeepText(0), "No");
    EXPECT_EQ(BeepText(200), "200");
}

// Leading spaces and trailing text are ignored, so " 42ms" gives 42. The bounds of FieldInRange
// are inclusive, and the clamped 2^31 lies above 2147483647, so it is refused.
TEST(OptionsRulesTest, TypedNumbersSaturateAndRangesRefuse) {
    EXPECT_EQ(ParseFieldInteger("No"), 0);
    EXPECT_EQ(ParseFieldInteger(" 42ms"), 42);
    EXPECT_EQ(ParseFieldInteger("99999999999"), int64_t(1) << 31);
    EXPECT_EQ(ParseFieldInteger("-99999999999"), -(int64_t(1) << 31));
    EXPECT_EQ(RoundBeep(ParseFieldInteger("99999999999"), 100), 5000);
    EXPECT_EQ(FieldInRange("100", 0, 100), 100);
    EXPECT_FALSE(FieldInRange("101", 0, 100));
    EXPECT_FALSE(FieldInRange("-1", 0, 100));
    EXPECT_FALSE(FieldInRange("", 0, 100));
    EXPECT_FALSE(FieldInRange("abc", 0, 100));
    EXPECT_FALSE(FieldInRange("99999999999", 0, 2147483647));
}

}  // namespace
}  // namespace skenvara
