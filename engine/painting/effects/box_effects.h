#pragma once
// Box, cross and grid transitions (ids 7..10, 77..81).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// The kernels of this family's rows in the effect table (effect_table.h): each runs the effect ctx.id
// (the variants a kernel draws differ by id) and returns after its last step.
void RunBoxIn(EffectContext& ctx);
void RunBoxOut(EffectContext& ctx);
void RunCrossIn(EffectContext& ctx);
void RunCrossOut(EffectContext& ctx);
void RunCrossed(EffectContext& ctx);
void RunBoxedGrow(EffectContext& ctx);
void RunBoxedShrink(EffectContext& ctx);
void RunTriangle(EffectContext& ctx);

}  // namespace skenvara
