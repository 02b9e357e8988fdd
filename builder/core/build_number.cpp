#include "builder/core/build_number.h"

#include <array>
#include <cstdio>

namespace skenvara {
namespace {

bool ParseNumber(std::string_view text, int* value) {
    int result = 0;
    bool any = false;
    for (const char c : text) {
        if (c == ' ' && !any) continue;  // __DATE__ pads one-digit days with a space
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
        any = true;
    }
    *value = result;
    return any;
}

}  // namespace

std::string BuildNumberFromDate(std::string_view date) {
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (date.size() != 11 || date[3] != ' ' || date[6] != ' ') return {};
    int month = 0;
    for (size_t i = 0; i < kMonths.size(); ++i)
        if (date.substr(0, 3) == kMonths[i]) month = int(i) + 1;
    int day = 0, year = 0;
    if (month == 0 || !ParseNumber(date.substr(4, 2), &day) || !ParseNumber(date.substr(7, 4), &year))
        return {};
    // Two digits a field: a date outside this century could not be told apart from one inside it.
    if (day < 1 || day > 31 || year < 2000 || year > 2099) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", year - 2000, month, day);
    return text;
}

std::string BuildNumber() {
    static const std::string number = BuildNumberFromDate(__DATE__);
    return number;
}

}  // namespace skenvara
