#pragma once
// Splitting texts into lines the way the scene list and the text renderer see them: a line ends at a line
// feed, a carriage return right before it belongs to the break, and the text after the last line feed is
// the last line.
#include <string>
#include <string_view>
#include <vector>

namespace skenvara {

std::vector<std::string_view> SplitLines(std::string_view text);

// The first line that is not empty, or "" when every line is.
std::string GetFirstNonEmptyLine(std::string_view text);

}  // namespace skenvara
