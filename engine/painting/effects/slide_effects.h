#pragma once
// Cover, uncover, wipe and shift transitions (ids 21..48).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// The kernels of this family's rows in the effect table (effect_table.h): each runs the effect ctx.id
// (the variants a kernel draws differ by id) and returns after its last step.
void RunSlideStraight(EffectContext& ctx);
void RunSlideDiagonal(EffectContext& ctx);

}  // namespace skenvara
