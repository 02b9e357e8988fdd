/*
 * Parses a decimal number with an optional unit suffix into a double, without locale. Blank
 * skipping uses only spaces and tabs, and the accepted text must be used up to its end.
 */
#include "platform/util/measurement.h"

#include <charconv>
#include <cmath>

namespace skenvara {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

}  // namespace

bool ParseMeasurement(std::string_view text, double* value, std::string_view unit) {
    size_t start = SkipBlanks(text, 0);
    if (start == text.size()) return false;
    size_t number = start;
    // E.g. "+-3" and "+ 3" are refused here, since from_chars would otherwise read the sign or
    // skip nothing.
    if (text[number] == '+') {
        ++number;  // from_chars takes no plus sign; after it only an unsigned number may follow
        if (number == text.size() || !((text[number] >= '0' && text[number] <= '9') || text[number] == '.'))
            return false;
    }
    double parsed = 0;
    const char* end = text.data() + text.size();
    // from_chars reports text it cannot read and out-of-range values through ec; "inf" and "nan"
    // parse but are caught by isfinite.
    auto [stop, ec] = std::from_chars(text.data() + number, end, parsed, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(parsed)) return false;
    // A zero is kept only when the text begins with '0', so "+0", "-0" and ".0" are refused.
    if (parsed == 0 && text[start] != '0') return false;
    // `stop` points just past the digits.
    size_t i = SkipBlanks(text, static_cast<size_t>(stop - text.data()));
    if (i < text.size()) {
        // The unit is matched case-sensitively and blanks before it are optional, so "12.5mm"
        // passes for unit "mm" but "12.5 mmx" fails; with an empty unit any trailing text fails.
        if (unit.empty() || text.substr(i, unit.size()) != unit) return false;
        if (SkipBlanks(text, i + unit.size()) != text.size()) return false;
    }
    *value = parsed;
    return true;
}

}  // namespace skenvara
