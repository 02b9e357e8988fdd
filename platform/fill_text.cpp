/*
 * Copies a pattern character by character, putting the next value in place of each %s or %d and
 * one percent sign in place of %%.
 */
#include "platform/fill_text.h"

namespace skenvara {

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end, or before any other character, is copied unchanged. So
        // FillText("%x %s%%", {"a"}) gives "%x a%".
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            const char kind = pattern[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (kind == 's' || kind == 'd') {
                if (next != values.end()) out += *next++;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace skenvara
