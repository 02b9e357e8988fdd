#pragma once
// Dissolve, squares, blinds, bars, bands, checkerboards and zig-zags (ids 5, 6, 11..20).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// The kernels of this family's rows in the effect table (effect_table.h): each runs the effect ctx.id
// (the variants a kernel draws differ by id) and returns after its last step.
void RunDissolve(EffectContext& ctx);
void RunSquares(EffectContext& ctx);
void RunBlinds(EffectContext& ctx);
void RunRandomBars(EffectContext& ctx);
void RunAlternateBandsHorizontal(EffectContext& ctx);
void RunAlternateBandsVertical(EffectContext& ctx);
void RunCheckerboardOrZigZag(EffectContext& ctx);

}  // namespace skenvara
