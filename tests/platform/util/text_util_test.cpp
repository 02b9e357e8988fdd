/*
 * These tests cover the small text helpers: URL file names, trimming, identifier checks, a
 * case-insensitive prefix test that can insert the prefix, build-date formatting, measurement
 * parsing, and fitting a size into a box. Each test runs a table or list of inputs against
 * expected outputs, with no files or environment involved.
 */
#include "platform/util/text_util.h"

#include <gtest/gtest.h>

#include "platform/util/measurement.h"
#include "platform/util/size_fit.h"

namespace skenvara {
namespace {

// A name counts only when it has a dot and comes from the path after the host, and
// UrlFileNameEquals compares case-insensitively. A bare name with no scheme is its own file name.
TEST(UrlFileName, IsTheLastSegmentWhenItHasAnExtension) {
    EXPECT_EQ(GetUrlFileName("http://host/dir/Pic.JPG"), "Pic.JPG");
    EXPECT_EQ(GetUrlFileName("http://host/dir/"), "");
    EXPECT_EQ(GetUrlFileName("http://host/dir/readme"), "");
    EXPECT_EQ(GetUrlFileName("http://www.host.com"), "");  // the dots are the host's
    EXPECT_EQ(GetUrlFileName("clip.avi"), "clip.avi");

    EXPECT_TRUE(UrlFileNameEquals("http://host/dir/Pic.JPG", "pic.jpg"));
    EXPECT_FALSE(UrlFileNameEquals("http://host/dir/pic.jpg", "pic.jpeg"));
    EXPECT_FALSE(UrlFileNameEquals("http://host/dir/", "dir"));
}

// Only blanks and line breaks at the ends are removed; the ones inside stay.
TEST(Trim, TakesBlanksAndLineEndsFromBothEndsOnly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},           {" \t\r\n", ""},          {"a", "a"},
        {"  a b\t", "a b"}, {"\r\nline\r\n", "line"}, {"x \n y", "x \n y"},
    };
    for (auto [text, trimmed] : cases) EXPECT_EQ(Trim(text), trimmed) << '"' << text << '"';
}

// Empty text passes. Any byte outside A-Z, a-z, 0-9 and "_" fails, UTF-8 bytes included.
TEST(IdentifierText, AllowsAsciiLettersDigitsAndUnderscore) {
    EXPECT_TRUE(IsIdentifierText(""));
    EXPECT_TRUE(IsIdentifierText("My_Saver2"));
    EXPECT_FALSE(IsIdentifierText("my saver"));
    EXPECT_FALSE(IsIdentifierText("my-saver"));
    EXPECT_FALSE(IsIdentifierText("a/b"));
    EXPECT_FALSE(IsIdentifierText("caf\xc3\xa9"));  // "café": not a portable file name
}

// Matching ignores case. With the flag set and the prefix absent, the prefix is inserted
// lower-cased, even before a partial match such as "ht". The return value still reports that the
// prefix was absent.
TEST(StartsWithNoCase, AddsTheLowerCasedPrefixOnlyWhenAskedAndMissing) {
    std::string text = "HTTP://host";
    EXPECT_TRUE(StartsWithNoCase(&text, "http://", true));
    EXPECT_EQ(text, "HTTP://host");

    text = "www.host.com";
    EXPECT_FALSE(StartsWithNoCase(&text, "HTTP://", false));
    EXPECT_EQ(text, "www.host.com");
    EXPECT_FALSE(StartsWithNoCase(&text, "HTTP://", true));
    EXPECT_EQ(text, "http://www.host.com");

    text = "ht";
    EXPECT_FALSE(StartsWithNoCase(&text, "http://", true));
    EXPECT_EQ(text, "http://ht");
}

// The input uses the __DATE__ layout "Mmm dd yyyy", and the output is a two-digit year, month and
// day. For "Xyz 01 2020" this gives "20", then "-1", then "01", which is "20-101". Input that is
// too short gives "".
TEST(FormatBuildDate, GivesYearMonthDayFromTheCompilerDate) {
    EXPECT_EQ(FormatBuildDate("Mar  7 2025"), "250307");
    EXPECT_EQ(FormatBuildDate("Dec 31 2009"), "091231");
    EXPECT_EQ(FormatBuildDate("Jan 01 2000"), "000101");
    EXPECT_EQ(FormatBuildDate("Xyz 01 2020"), "20-101");  // unknown month: -1
    EXPECT_EQ(FormatBuildDate(__DATE__).size(), 6u);
    EXPECT_EQ(FormatBuildDate("Mar 7"), "");
    EXPECT_EQ(FormatBuildDate(""), "");
}

TEST(ParseMeasurement, AcceptsANumberWithOrWithoutTheUnit) {
    struct Case {
        const char* text;
        const char* unit;
        bool ok;
        double value;
    } cases[] = {
        {"12.5 mm", "mm", true, 12.5}, {"12.5mm", "mm", true, 12.5},
        {"12.5", "mm", true, 12.5},    {" \t12.5 mm \t", "mm", true, 12.5},
        {"0", "mm", true, 0},          {"0.0mm", "mm", true, 0},
        {"-3", "mm", true, -3},        {"+4.5", "", true, 4.5},
        {"1e2", "", true, 100},        {"12.5 cm", "mm", false, 0},
        {"12.5 mm x", "mm", false, 0}, {"12.5 MM", "mm", false, 0},
        {"12.5mmm", "mm", false, 0},   {"12.5 mm", "", false, 0},
        {"abc", "mm", false, 0},       {"mm", "mm", false, 0},
        {"", "mm", false, 0},          {"   ", "mm", false, 0},
        {".0", "", false, 0},  // a zero must be written starting with "0"
        {"-0", "", false, 0},          {"+-1", "", false, 0},
        {"0x10", "", false, 0},        {"inf", "", false, 0},
        {"nan", "", false, 0},         {"1e999", "", false, 0},
    };
    // The value is written only on success, so the -42 survives every failure. A unit must match
    // exactly and case-sensitively, with optional blanks before it. With an empty unit, any
    // trailing text fails. Hex, "-0", inf, nan and out-of-range numbers are refused.
    for (const Case& c : cases) {
        double value = -42;
        EXPECT_EQ(ParseMeasurement(c.text, &value, c.unit), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -42) << '"' << c.text << '"';
    }
}

// The limiting side decides the scale, and the other side is truncated. For 300x200 into 100x100,
// the width gives 100 and the height is 200*100/300 = 66.67, cut to 66. A zero box side or a zero
// width leaves the size as it is. 2000000000x1 becomes 100 wide and 0 high, with no overflow.
TEST(FitSizeInBox, ShrinksToTheBoxKeepingProportionsButNeverEnlarges) {
    struct Case {
        int width, height, box_cx, box_cy;
        FittedSize expected;
    } cases[] = {
        {100, 50, 50, 50, {50, 25}},      // wide
        {50, 100, 50, 50, {25, 50}},      // tall
        {300, 200, 100, 100, {100, 66}},  // truncated, not rounded
        {200, 200, 100, 50, {50, 50}},    // square into a wide box: the height decides
        {60, 10, 50, 50, {50, 8}},        // exceeds in one direction only
        {30, 20, 50, 50, {30, 20}},       // fits already
        {50, 50, 50, 50, {50, 50}},       // exactly the box
        {500, 400, 0, 100, {500, 400}},   // no box
        {500, 400, 100, 0, {500, 400}},      {0, 400, 100, 100, {0, 400}},  // nothing to scale
        {2000000000, 1, 100, 100, {100, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitSizeInBox(c.width, c.height, c.box_cx, c.box_cy), c.expected)
            << c.width << "x" << c.height << " in " << c.box_cx << "x" << c.box_cy;
}

}  // namespace
}  // namespace skenvara
