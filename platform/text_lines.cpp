#include "platform/text_lines.h"

namespace skenvara {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t lf = text.find('\n', start);
        std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (lf == std::string_view::npos) {
            lines.push_back(line);
            return lines;
        }
        // Only a carriage return is part of the break; any other character before the feed is text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = lf + 1;
    }
}

std::string GetFirstNonEmptyLine(std::string_view text) {
    for (std::string_view line : SplitLines(text))
        if (!line.empty()) return std::string(line);
    return {};
}

}  // namespace skenvara
