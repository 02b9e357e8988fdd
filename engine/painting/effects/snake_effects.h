#pragma once
// Snake, spiral and roll transitions (ids 67..76, 82..87).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// The kernels of this family's rows in the effect table (effect_table.h): each runs the effect ctx.id
// (the variants a kernel draws differ by id) and returns after its last step.
void RunSnakeLanes(EffectContext& ctx);
void RunSnakeSpiral(EffectContext& ctx);
void RunRollRight(EffectContext& ctx);
void RunRollLeft(EffectContext& ctx);
void RunRollBottom(EffectContext& ctx);
void RunRollTop(EffectContext& ctx);
void RunRollHorizontal(EffectContext& ctx);
void RunRollVertical(EffectContext& ctx);

}  // namespace skenvara
