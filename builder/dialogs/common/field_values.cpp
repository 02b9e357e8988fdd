#include "builder/dialogs/common/field_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/string_table.h"
#include "platform/util/measurement.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A whole optionally signed decimal integer; nullopt when `s` is anything else or does not fit 64 bits.
std::optional<int64_t> ParseWholeInteger(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) {
        // Too many digits for 64 bits: still an integer, far outside any range a field allows.
        return negative ? INT64_MIN : INT64_MAX;
    }
    return negative ? -v : v;
}

// The longest leading decimal number of `s` (sign, digits, point, exponent) and how many characters it
// took; no hexadecimal, infinity or NaN forms.
std::optional<double> ParseLeadingNumber(std::string_view s, size_t& used) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    std::string_view number = s.substr(start, i - start);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (end != number.data() + number.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) v = number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    used = i;
    return v;
}

// printf's %g (general) or %f (fixed) with `precision`, always with a decimal point whatever the C locale
// (the toolkit sets the user's), so that what a field shows parses back.
std::string FormatNumber(double v, std::chars_format format, int precision) {
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

}  // namespace

std::string FormatFieldMessage(int string_id, std::string_view first, std::string_view second) {
    return FillMarks(LoadString(string_id), {first, second});
}

FieldResult<int> ReadIntegerField(std::string_view text, int lo, int hi) {
    const std::optional<int64_t> v = ParseWholeInteger(text);
    if (!v) return {std::nullopt, LoadString(strings::builder::kIntegerExpected)};
    if (*v < lo || *v > hi)
        return {std::nullopt, FormatFieldMessage(strings::builder::kIntegerOutOfRange, std::to_string(lo),
                                                 std::to_string(hi))};
    return {static_cast<int>(*v), {}};
}

FieldResult<int> ReadUnsignedField(std::string_view text, int lo, int hi) {
    const std::optional<int64_t> v = ParseWholeInteger(text);
    if (v && *v < 0) return {std::nullopt, LoadString(strings::builder::kPositiveIntegerExpected)};
    return ReadIntegerField(text, lo, hi);
}

FieldResult<std::string> ReadTextField(std::string_view text, size_t max_chars) {
    size_t chars = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++chars;
    if (chars > max_chars)
        return {std::nullopt, FormatFieldMessage(strings::builder::kTextTooLong, std::to_string(max_chars))};
    return {std::string(text), {}};
}

FieldResult<double> ReadMeasurementField(std::string_view text, std::string_view unit, double lo, double hi) {
    double v = 0;
    if (!ParseMeasurement(text.substr(0, kMeasurementFieldChars), &v, unit))
        return {std::nullopt, LoadString(strings::builder::kInvalidMeasurement)};
    if (!(v >= lo && v <= hi))
        return {std::nullopt, FormatFieldMessage(strings::builder::kNumberOutOfRange,
                                                 FormatNumber(lo, std::chars_format::general, 6),
                                                 FormatNumber(hi, std::chars_format::general, 6))};
    return {v, {}};
}

std::string FormatMeasurement(double value, std::string_view unit) {
    return FormatSignificant(value) + " " + std::string(unit);
}

std::string FormatSignificant(double value) {
    return FormatNumber(value, std::chars_format::general, 6);
}

std::string StepSecondsField(std::string_view text, bool up, double max_seconds, std::string_view unit) {
    size_t used = 0;
    double v = ParseLeadingNumber(text.substr(0, std::min<size_t>(text.size(), 20)), used).value_or(0.0);
    if (!std::isfinite(v)) v = v > 0 ? max_seconds : 0.0;
    v = std::clamp(v, -1e6, 1e6);
    // Whole units of 1e-8 seconds, so that the grid step below is exact integer arithmetic: a value that
    // already lies on the 0.01 grid stays there however the double happens to round.
    const int64_t units = std::llround(v * 1e8);
    constexpr int64_t kPerHundredth = 1000000;
    int64_t hundredths = units / kPerHundredth;  // toward zero
    const bool exact = units % kPerHundredth == 0;
    if (!exact) {
        if (up && units < 0) --hundredths;   // floor
        if (!up && units > 0) ++hundredths;  // ceiling
    }
    hundredths += up ? 1 : -1;
    double result = static_cast<double>(hundredths) / 100.0;
    if (result > max_seconds) result = max_seconds;
    if (result < 0) result = 0;
    return FormatNumber(result, std::chars_format::general, 9) + " " + std::string(unit);
}

int SecondsToMilliseconds(double seconds) {
    // Two decimals as the field stores them, then rounded: 2.01 s is 2010 ms although 2.01 * 1000 lies
    // just below 2010 in binary floating point.
    const std::string text = FormatNumber(seconds, std::chars_format::fixed, 2);
    double two_decimals = 0;
    std::from_chars(text.data(), text.data() + text.size(), two_decimals);
    return static_cast<int>(std::lround(two_decimals * 1000.0));
}

int StepBoundInteger(std::string_view text, bool up, int lo, int hi) {
    const std::optional<int64_t> parsed = ParseWholeInteger(text);
    if (!parsed) return lo;
    const int64_t v = std::clamp<int64_t>(*parsed, int64_t{lo} - 1, int64_t{hi} + 1);
    return static_cast<int>(std::clamp<int64_t>(v + (up ? 1 : -1), lo, hi));
}

std::string UrlWithScheme(std::string_view url) {
    url = Trim(url);
    auto starts = [&](std::string_view scheme) {
        return url.size() >= scheme.size() && EqualNoCase(url.substr(0, scheme.size()), scheme);
    };
    if (starts("http://") || starts("https://")) return std::string(url);
    return "http://" + std::string(url);
}

}  // namespace skenvara
