// The number fields' arithmetic and validation, as tables.
#include "builder/dialogs/common/field_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "tests/support/german_locale.h"

namespace skenvara {
namespace {

// One row for StepSecondsField: the field's text, true for the up arrow or false for the down
// arrow, and the text the field must show afterwards.
struct StepCase {
    const char* text;
    bool up;
    const char* expected;
};

TEST(FieldValues, WaitArrowsStepOnTheHundredthGrid) {
    const StepCase cases[] = {
        {"2.5 sec", true, "2.51 sec"},
        {"2.505 sec", false, "2.5 sec"},
        {"99.995 sec", true, "100 sec"},
        {"100 sec", true, "100 sec"},
        {"0 sec", false, "0 sec"},
        {"2.51 sec", true, "2.52 sec"},  // 2.51 * 100 lies below 251 in binary
        {"0.07 sec", true, "0.08 sec"},
        {"1.239 sec", true, "1.24 sec"},   // down to the grid, then one up
        {"1.231 sec", false, "1.23 sec"},  // up to the grid, then one down
        {"1.231", true, "1.24 sec"},       // the unit is optional
        {"150 sec", false, "100 sec"},
        {"-3 sec", true, "0 sec"},
        {"abc", true, "0.01 sec"},
        {"                    5", true, "0.01 sec"},  // only the first 20 characters are read
        {"1e999", true, "100 sec"},
    };
    // The message names the text and the direction, so a failing row can be told apart from the
    // others.
    for (const StepCase& c : cases)
        EXPECT_EQ(StepSecondsField(c.text, c.up, 100.0, "sec"), c.expected)
            << c.text << (c.up ? " up" : " down");
}

// The rows expect 1.234 to give 1230 and 0.999 to give 1000, so each result is a whole number of
// hundredths of a second. The float row 2.01f checks a value that is not exactly 2.01 either.
TEST(FieldValues, SecondsRoundToTheNearestMillisecond) {
    // Truncating the product would lose a millisecond on these: 2.01 * 1000 lies just below 2010.
    volatile double two_oh_one = 2.01;
    ASSERT_EQ(static_cast<int>(two_oh_one * 1000), 2009);
    const std::pair<double, int> cases[] = {{1.234, 1230},  {2.01, 2010},  {8.03, 8030},
                                            {16.38, 16380}, {2.5, 2500},   {100.0, 100000},
                                            {0.0, 0},       {0.999, 1000}, {2.01f, 2010}};
    for (const auto& [seconds, ms] : cases) EXPECT_EQ(SecondsToMilliseconds(seconds), ms) << seconds;
}

// The German locale holds for this test only. The snprintf check shows it truly took effect, so
// the lines after it prove that the field code formats and reads with a point whatever the C
// locale says.
TEST(FieldValues, NumbersKeepTheirPointInADecimalCommaLocale) {
    // The toolkit puts the user's locale in force; what a field shows must still parse back.
    test::ScopedGermanLocale locale;
    ASSERT_TRUE(locale.active()) << "de_DE.UTF-8 could not be made (localedef and the locales package)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%g", 2.5);
    EXPECT_STREQ(printed, "2,5");  // what printf would have shown
    EXPECT_EQ(FormatMeasurement(2.5, "sec"), "2.5 sec");
    EXPECT_EQ(StepSecondsField("2.5 sec", true, 100.0, "sec"), "2.51 sec");
    EXPECT_EQ(SecondsToMilliseconds(2.01), 2010);
    // A comma-locale read would stop at the point; the range message shows that "100.004" was read
    // whole, as a number just above 100.
    EXPECT_EQ(ReadMeasurementField("100.004", "sec", 0, 100).error,
              "Please enter a number between 0 and 100.");
}

TEST(FieldValues, MeasurementParsingAndRange) {
    const std::string not_valid = "This is not a valid measurement.";
    const std::string range = "Please enter a number between 0 and 100.";
    // Blanks and tabs may surround the number and the unit, the unit may follow with no space or
    // be left out, and exponent form is read.
    const std::pair<const char*, double> good[] = {
        {"2.5", 2.5},        {"2.5 sec", 2.5}, {" 2.5  sec ", 2.5}, {"2.5sec", 2.5},
        {"\t2.5\tsec", 2.5}, {"100", 100.0},   {"1e2 sec", 100.0},  {"0 sec", 0.0}};
    for (const auto& [text, v] : good) {
        const FieldResult<double> r = ReadMeasurementField(text, "sec", 0, 100);
        ASSERT_TRUE(r.ok()) << text << ": " << r.error;
        EXPECT_DOUBLE_EQ(*r.value, v) << text;
    }
    // Only the first 32 characters are read: a unit that starts within them and ends after them is cut,
    // blanks up to the 32nd and what follows them are not seen.
    const std::string cut_unit = "2.5" + std::string(28, ' ') + "sec";
    // Worked lengths: "2.5" plus 28 blanks is 31 characters, so only the "s" of the unit falls
    // within the 32 that are read and it no longer matches. "150" plus 29 blanks is exactly 32, so
    // the unit is never seen, 150 is read alone and fails the range.
    const std::string unseen = "150" + std::string(29, ' ') + "sec";
    // Empty text, other or differently cased units, nan, inf, hexadecimal and an overflowing
    // exponent all get the same message. Only a readable number outside 0 to 100 gets the range
    // message.
    const std::pair<std::string, std::string> bad[] = {
        {"", not_valid},
        {"abc", not_valid},
        {"2.5 min", not_valid},
        {"2.5 SEC", not_valid},  // the unit is written as the field shows it
        {"2.5 seconds", not_valid},
        {"nan", not_valid},
        {"inf", not_valid},
        {"0x10", not_valid},
        {"1e999", not_valid},  // beyond any double
        {"100.004", range},
        {"-0.5 sec", range},
        {cut_unit, not_valid},
        {unseen, range}};
    for (const auto& [text, message] : bad) {
        const FieldResult<double> r = ReadMeasurementField(text, "sec", 0, 100);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_EQ(r.error, message) << text;
    }
}

TEST(FieldValues, IntegerFieldsAndTheirMessages) {
    const std::string not_int = "Please enter an integer.";
    const std::string positive = "Please enter a positive integer.";
    const std::string count_range = "Please enter an integer between 1 and 999999.";
    const std::string coord_range = "Please enter an integer between -5000 and 5000.";
    struct Case {
        const char* text;
        bool is_unsigned;
        int lo, hi;
        std::optional<int> value;
        std::string error;
    };
    // The unsigned reader gives its own message for a minus sign, but the range message for 0 and
    // for a count too long for an int. The signed reader takes a leading plus and refuses a
    // fraction as not an integer.
    const Case cases[] = {
        {"1", true, 1, 999999, 1, ""},
        {" 42 ", true, 1, 999999, 42, ""},
        {"999999", true, 1, 999999, 999999, ""},
        {"0", true, 1, 999999, {}, count_range},
        {"1000000", true, 1, 999999, {}, count_range},
        {"99999999999999999999999", true, 1, 999999, {}, count_range},
        {"-5", true, 1, 999999, {}, positive},
        {"12x", true, 1, 999999, {}, not_int},
        {"", true, 1, 999999, {}, not_int},
        {"5000", false, -5000, 5000, 5000, ""},
        {"-5000", false, -5000, 5000, -5000, ""},
        {"+7", false, -5000, 5000, 7, ""},
        {"5001", false, -5000, 5000, {}, coord_range},
        {"-5001", false, -5000, 5000, {}, coord_range},
        {"1.5", false, -5000, 5000, {}, not_int},
    };
    for (const Case& c : cases) {
        const FieldResult<int> r =
            c.is_unsigned ? ReadUnsignedField(c.text, c.lo, c.hi) : ReadIntegerField(c.text, c.lo, c.hi);
        // Value and error are both compared, so a success must carry an empty error and a failure
        // must carry no value.
        EXPECT_EQ(r.value, c.value) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

// With range 1 to 5000, text outside the range is pulled back into it rather than stepped: "6000"
// up and "999999" down both give 5000. Empty or unreadable text gives the lower bound.
TEST(FieldValues, BoundArrowsStayInTheirRange) {
    struct Case {
        const char* text;
        bool up;
        int expected;
    };
    const Case cases[] = {{"4999", true, 5000},    {"5000", true, 5000}, {"6000", true, 5000},
                          {"999999", false, 5000}, {"17", false, 16},    {"1", false, 1},
                          {"0", true, 1},          {"-20", true, 1},     {"", true, 1},
                          {"abc", false, 1}};
    for (const Case& c : cases) EXPECT_EQ(StepBoundInteger(c.text, c.up, 1, 5000), c.expected) << c.text;
}

TEST(FieldValues, TextFieldCountsCharactersNotBytes) {
    EXPECT_TRUE(ReadTextField(std::string(50, 'a'), 50).ok());
    std::string accented;
    // Each pair of bytes is one two-byte UTF-8 character, so the string is 100 bytes but 50
    // characters, and it must fit a limit of 50.
    for (int i = 0; i < 50; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(ReadTextField(accented, 50).ok());
    const FieldResult<std::string> r = ReadTextField(std::string(51, 'a'), 50);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "Please enter no more than 50 characters.");
}

// The scheme is matched without regard to case and surrounding blanks are trimmed. A malformed
// "http:/" does not count as a scheme and gets the prefix added, and empty text gives the bare
// prefix.
TEST(FieldValues, UrlSchemeIsAddedOnlyWhenMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"http://example.org/a", "http://example.org/a"},
        {"https://example.org", "https://example.org"},  // never http://https://
        {"HTTP://example.org", "HTTP://example.org"},
        {"Https://example.org", "Https://example.org"},
        {"  example.org ", "http://example.org"},
        {"http:/example.org", "http://http:/example.org"},
        {"", "http://"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlWithScheme(in), out) << in;
}

}  // namespace
}  // namespace skenvara
