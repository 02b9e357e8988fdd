#pragma once
// The six-digit build number that the splash window, the About box and the support mail show: the build
// date as year minus 2000, month and day, two digits each.
#include <string>
#include <string_view>

namespace skenvara {

// The build number of a compiler date text "Mmm dd yyyy" (the form of __DATE__, the day space-padded),
// or "" when the text is not such a date.
std::string BuildNumberFromDate(std::string_view date);

// The build number of this program.
std::string BuildNumber();

}  // namespace skenvara
