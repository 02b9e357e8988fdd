#pragma once
// The arithmetic of the options dialog's fields, free of widgets so that tests drive it as tables: the
// beep interval moves in steps of the preview's wait slice, and typed numbers saturate instead of
// wrapping.
#include <cstdint>
#include <optional>
#include <string>

namespace skenvara {

// The beep arrows stop at this many wait slices.
constexpr int kMaxBeepSteps = 50;

// The integer a field holds: leading blanks, an optional sign and digits, as far as they go; a number
// beyond the int range saturates. "No", empty and non-numeric text are 0.
int64_t ParseFieldInteger(const std::string& text);
// The beep field's text of `ms`: "No" for 0.
std::string BeepText(int ms);
// The beep field's value after an arrow click: in steps of `slice` (at least 1), the down arrow from the
// next multiple above, within 0..kMaxBeepSteps steps.
int StepBeep(int64_t value, int slice, bool up);
// The beep field's value once it loses the focus: the nearest multiple of `slice`, within the steps.
int RoundBeep(int64_t value, int slice);
// An integer field's value when it lies within lo..hi, else nullopt.
std::optional<int> FieldInRange(const std::string& text, int64_t lo, int64_t hi);

}  // namespace skenvara
