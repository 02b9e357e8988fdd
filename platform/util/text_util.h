#pragma once
// Small text helpers shared by both programs. Texts are UTF-8; case folding touches ASCII letters only, so
// that a multibyte character is never split or altered.
#include <string>
#include <string_view>

namespace skenvara {

std::string ToLowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool HasPrefixNoCase(std::string_view text, std::string_view prefix);
// `text` without the blanks at either end: spaces, tabs and line ends.
std::string_view Trim(std::string_view text);

// The file name at the end of a URL (the text after its last "/"), or "" when that name has no extension
// or the URL ends in its host name.
std::string GetUrlFileName(std::string_view url);

// Whether the file name at the end of `url` is `name`, ignoring case.
bool UrlFileNameEquals(std::string_view url, std::string_view name);

// `base` and `name` joined with exactly one "/": a base that names a folder may end in "/" or not.
std::string JoinUrl(std::string_view base, std::string_view name);

// True when every character is an ASCII letter, a digit or "_"; an empty text is true.
bool IsIdentifierText(std::string_view text);

// True when `text` starts with `prefix` ignoring case. Otherwise, when `add` is set, the lower-cased prefix
// is put in front of the text; the result is then still false.
bool StartsWithNoCase(std::string* text, std::string_view prefix, bool add);

// "yymmdd" from a compiler date such as __DATE__ ("Mmm dd yyyy"): the year less 2000, the month (-1 when
// the month name is unknown) and the day, each "%02d". "" when the text is too short to hold a date.
std::string FormatBuildDate(std::string_view date);

}  // namespace skenvara
