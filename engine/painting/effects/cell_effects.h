#pragma once
// Dissolve, squares, blinds, bars, bands, checkerboards and zig-zags (ids 5, 6, 11..20).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// Runs the effect ctx.id of this family; returns after its last step.
void RunCellEffect(EffectContext& ctx);

}  // namespace skenvara
