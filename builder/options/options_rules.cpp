/*
 * Converts the options dialog's field text to integers and moves the beep interval in whole wait
 * slices: ParseFieldInteger saturates typed numbers, FieldInRange range-checks them, and StepBeep
 * and RoundBeep snap milliseconds to slice multiples through StepsToMs.
 */
#include "builder/options/options_rules.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace skenvara {
namespace {

int StepsToMs(int64_t steps, int slice) {
    return static_cast<int>(std::clamp<int64_t>(steps, 0, kMaxBeepSteps) * slice);
}

}  // namespace

int64_t ParseFieldInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Saturates one past the int range, so that the caller's range check refuses it.
    constexpr int64_t kCap = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(kCap, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

std::string BeepText(int ms) {
    return ms == 0 ? std::string("No") : std::to_string(ms);
}

int StepBeep(int64_t value, int slice, bool up) {
    slice = std::max(1, slice);
    value = std::max<int64_t>(0, value);
    int64_t n = value / slice;
    // A down click from a value between multiples counts from the multiple above: 25 with slice 10
    // gives n 3 and a result of 20, while 20 gives n 2 and a result of 10.
    if (!up && value % slice != 0) ++n;
    return StepsToMs(up ? n + 1 : n - 1, slice);
}

int RoundBeep(int64_t value, int slice) {
    slice = std::max(1, slice);
    value = std::max<int64_t>(0, value);
    // Adding half a slice rounds to the nearest multiple: 14 with slice 10 gives 10, and 15 gives
    // 20.
    return StepsToMs((value + slice / 2) / slice, slice);
}

std::optional<int> FieldInRange(const std::string& text, int64_t lo, int64_t hi) {
    bool digits = false;
    // Text without a single digit, such as "No", is refused even when 0 lies within lo..hi.
    for (char c : text) digits = digits || std::isdigit(static_cast<unsigned char>(c));
    const int64_t value = ParseFieldInteger(text);
    if (!digits || value < lo || value > hi) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace skenvara
