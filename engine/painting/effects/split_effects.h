#pragma once
// Split, split scroll, strip and diagonal transitions (ids 49..64).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// The kernels of this family's rows in the effect table (effect_table.h): each runs the effect ctx.id
// (the variants a kernel draws differ by id) and returns after its last step.
void RunSplitHorizontalIn(EffectContext& ctx);
void RunSplitHorizontalOut(EffectContext& ctx);
void RunSplitVerticalIn(EffectContext& ctx);
void RunSplitVerticalOut(EffectContext& ctx);
void RunSplitScrollIn(EffectContext& ctx);
void RunSplitScrollOut(EffectContext& ctx);
void RunStrips(EffectContext& ctx);
void RunDiagonalSplitIn(EffectContext& ctx);
void RunDiagonalSplitOut(EffectContext& ctx);

}  // namespace skenvara
