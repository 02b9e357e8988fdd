#pragma once
// Transition effect ids and their names. Dialogs list the names in id order, so a list index is an id.
namespace skenvara {

constexpr int kEffectCount = 88;

enum TransitionEffect : int {
    kEffectNone = 0,
    kEffectTile = 1,
    kEffectStretch = 2,
    kEffectRandom = 3,
    kEffectFadeFromBlack = 4,
    kEffectFadeToBlack = 65,
    kEffectFadeFromBackground = 66,
    kEffectLast = 87,
};

// The name of effect `id` (0..87), or "<not identified>" for any other value.
const char* GetEffectName(int id);

}  // namespace skenvara
