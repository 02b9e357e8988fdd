#pragma once
// Numbers typed with a unit, such as "12.5 mm".
#include <string_view>

namespace skenvara {

// Reads a number, optionally followed by `unit`, from `text`: leading blanks and tabs are skipped; the
// number may be followed by blanks and then either the end or exactly `unit` and only blanks or tabs.
// A zero is taken only from a text that starts with "0" (so "abc", ".0" and "-0" are refused), as are
// infinite, NaN and out-of-range values. The decimal point is always "." whatever the locale. `*value` is
// set only on success.
bool ParseMeasurement(std::string_view text, double* value, std::string_view unit);

}  // namespace skenvara
