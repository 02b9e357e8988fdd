#pragma once
// Which way a wizard move runs and the signs of its steps, decided from the sequence's modes and values
// before any position is solved.
#include <cstdint>

namespace skenvara {

class CWizardSequence;

struct MoveSteps {
    bool horizontal = true;  // the display parameter's main-axis flag
    int32_t step = 1;        // the step along the main axis
    int32_t vertical_step = 1;
};

// A move whose start and end X must solve to the same value (the same Left, Center or Right mode, or
// both absolute and equal) runs vertically, up when the end lies above the start (Top < Center < Bottom,
// or by value otherwise). Any other move is horizontal unless its X values are equal, and its signs
// follow the values.
MoveSteps WizardMoveSteps(const CWizardSequence& sequence);

}  // namespace skenvara
