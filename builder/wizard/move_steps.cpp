#include "builder/wizard/move_steps.h"

#include "builder/wizard/wizard_sequence.h"
#include "engine/records/display_param.h"

namespace skenvara {

namespace {

bool IsEdgeOrCentre(int32_t mode) {
    return mode == kPosLeftTop || mode == kPosCentre || mode == kPosRightBottom;
}

// Random modes solve apart even when they are the same mode.
bool XSolvesEqual(const CWizardSequence& s) {
    if (s.StartXMode != s.EndXMode) return false;
    if (IsEdgeOrCentre(s.StartXMode)) return true;
    return s.StartXMode == kPosAbsolute && s.StartX == s.EndX;
}

// True when the end lies above the start: by the modes when both are edges or the centre, else by value.
bool EndsAbove(const CWizardSequence& s) {
    if (IsEdgeOrCentre(s.StartYMode) && IsEdgeOrCentre(s.EndYMode)) return s.EndYMode < s.StartYMode;
    return s.EndY < s.StartY;
}

}  // namespace

MoveSteps WizardMoveSteps(const CWizardSequence& s) {
    MoveSteps m;
    bool up = false;
    if (XSolvesEqual(s)) {
        // The values compared below would say nothing here: with the default end X of the screen width a
        // Center-to-Center move would be taken as horizontal and end after its first step.
        m.horizontal = false;
        up = EndsAbove(s);
    } else {
        m.horizontal = s.StartX != s.EndX;
        if (m.horizontal) {
            m.step = s.EndX < s.StartX ? -1 : 1;
            return m;
        }
        up = s.EndY < s.StartY;
    }
    m.step = up ? -1 : 1;
    m.vertical_step = m.step;
    return m;
}

}  // namespace skenvara
