#pragma once
// The four coordinates that the Line and Move position dialogs edit, each with its mode, in dialog order.
#include "engine/records/display_param.h"

namespace skenvara {

struct PositionAxis {
    int32_t CDisplayParam::*value;
    int32_t CDisplayParam::*mode;
    const char* title;
    bool horizontal;
};

inline constexpr PositionAxis kPositionAxes[] = {
    {&CDisplayParam::start_x, &CDisplayParam::start_x_mode, "Start Position - X Coordinate", true},
    {&CDisplayParam::start_y, &CDisplayParam::start_y_mode, "Start Position - Y Coordinate", false},
    {&CDisplayParam::end_x, &CDisplayParam::end_x_mode, "End Position - X Coordinate", true},
    {&CDisplayParam::end_y, &CDisplayParam::end_y_mode, "End Position - Y Coordinate", false},
};

}  // namespace skenvara
