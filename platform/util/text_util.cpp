/*
 * Small text helpers: ASCII case folding and comparisons, trimming, URL file names and joins,
 * identifier checks and a compiler-date formatter. LowerAscii changes only the bytes 'A' to 'Z',
 * so the bytes of a multibyte UTF-8 character, all 0x80 or above, pass through unchanged. The
 * case-insensitive tests all rest on EqualsNoCase, and GetUrlFileName relies on GetFileExtension
 * from the path helpers.
 */
#include "platform/util/text_util.h"

#include <cstdio>

#include "platform/util/path_util.h"

namespace skenvara {
namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The number at the start of `text` the way atoi reads it: leading blanks, an optional sign, digits. Digits
// beyond nine are ignored so that a long run cannot overflow.
int LeadingNumber(std::string_view text) {
    // Example: " -12abc" skips the blank, takes the sign and gives -12; "1234567890" stops after
    // nine digits and gives 123456789, which stays below INT_MAX.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int value = 0;
    for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

}  // namespace

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Texts of different sizes never match; otherwise bytes are compared one by one after folding,
    // so only ASCII letters match across case.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool HasPrefixNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const size_t first = text.find_first_not_of(kBlanks);
    // A text of blanks only, or an empty one, gives an empty view. Otherwise " ab\n" gives first 1
    // and last 2, so the view is "ab".
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string GetUrlFileName(std::string_view url) {
    size_t slash = url.rfind('/');
    // In "http://www.host.com" the text after the last "/" is the host, not a file.
    size_t scheme = url.find("://");
    if (scheme != std::string_view::npos && slash == scheme + 2) return {};
    std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    if (GetFileExtension(name, false).empty()) return {};
    return std::string(name);
}

bool UrlFileNameEquals(std::string_view url, std::string_view name) {
    return EqualsNoCase(GetUrlFileName(url), name);
}

bool IsIdentifierText(std::string_view text) {
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string* text, std::string_view prefix, bool add) {
    if (HasPrefixNoCase(*text, prefix)) return true;
    // Even after the lower-cased prefix is inserted, the result stays false, telling the caller
    // the prefix was missing.
    if (add) text->insert(0, ToLowerAscii(prefix));
    return false;
}

std::string FormatBuildDate(std::string_view date) {
    // Seven bytes keep both substr calls below within the text; substr throws for a start beyond
    // the size.
    if (date.size() < 7) return {};
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = -1;
    for (int i = 0; i < 12; ++i)
        if (date.substr(0, 3) == kMonths[i]) month = i + 1;
    // Offset 4 holds the day, padded with a space when it has one digit, which LeadingNumber
    // skips; offset 6 is the blank before the year.
    int day = LeadingNumber(date.substr(4));
    int year = LeadingNumber(date.substr(6));
    char out[40];
    std::snprintf(out, sizeof out, "%02d%02d%02d", year - 2000, month, day);
    return out;
}

std::string JoinUrl(std::string_view base, std::string_view name) {
    std::string out(base);
    if (!out.ends_with('/')) out += '/';
    out += name;
    return out;
}

}  // namespace skenvara
