#include "builder/core/version_line.h"

#include <array>
#include <charconv>

#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

namespace ids = strings::builder;

// The About box and the mail subject show the version of the AboutVersion text less this.
constexpr double kVersionOffset = 20.0;

// Replaces the first `placeholder` in `text`, if any.
void Fill(std::string& text, std::string_view placeholder, std::string_view value) {
    const size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

// Every byte but letters, digits and "-._~" as %XX, as a URL query value needs it.
std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string VersionLine(std::string_view build_number) {
    // from_chars and to_chars ignore the process locale, which the toolkit sets from the user's.
    const std::string stored = LoadString(ids::kAboutVersion);
    double version = 0;
    std::from_chars(stored.data(), stored.data() + stored.size(), version);
    std::array<char, 32> number{};
    const auto written = std::to_chars(number.data(), number.data() + number.size(), version - kVersionOffset,
                                       std::chars_format::fixed, 2);
    // The table's own placeholders, filled in one at a time: the texts are data, never a format string.
    std::string line = LoadString(ids::kVersionLine);
    Fill(line, "%.2f", std::string_view(number.data(), static_cast<size_t>(written.ptr - number.data())));
    Fill(line, "%s", build_number);
    return line;
}

std::string SupportMailLink(std::string_view build_number) {
    std::string link = LoadString(ids::kSupportMailUrl);
    Fill(link, "%s", PercentEncoded(VersionLine(build_number)));
    return link;
}

}  // namespace skenvara
