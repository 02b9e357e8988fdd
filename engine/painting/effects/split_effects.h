#pragma once
// Split, split scroll, strip and diagonal transitions (ids 49..64).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// Runs the effect ctx.id of this family; returns after its last step.
void RunSplitEffect(EffectContext& ctx);

}  // namespace skenvara
