#pragma once
// Transition effect ids and their names (from the effect table). Dialogs list the names in id order, so a
// list index is an id.
#include "engine/painting/effect_table.h"

namespace skenvara {

enum TransitionEffect : int {
    kEffectNone = 0,
    kEffectTile = 1,
    kEffectStretch = 2,
    kEffectRandom = 3,
    kEffectFadeFromBlack = 4,
    kEffectFadeToBlack = 65,
    kEffectFadeFromBackground = 66,
    kEffectLast = kEffectCount - 1,
};

// The name of effect `id` (0..kEffectLast), or "<not identified>" for any other value.
const char* GetEffectName(int id);

}  // namespace skenvara
