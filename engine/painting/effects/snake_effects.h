#pragma once
// Snake, spiral and roll transitions (ids 67..76, 82..87).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// Runs the effect ctx.id of this family; returns after its last step.
void RunSnakeEffect(EffectContext& ctx);

}  // namespace skenvara
