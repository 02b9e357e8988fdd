#pragma once
// Box, cross and grid transitions (ids 7..10, 77..81).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// Runs the effect ctx.id of this family; returns after its last step.
void RunBoxEffect(EffectContext& ctx);

}  // namespace skenvara
