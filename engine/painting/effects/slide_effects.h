#pragma once
// Cover, uncover, wipe and shift transitions (ids 21..48).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// Runs the effect ctx.id of this family; returns after its last step.
void RunSlideEffect(EffectContext& ctx);

}  // namespace skenvara
