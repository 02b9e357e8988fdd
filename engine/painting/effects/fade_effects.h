#pragma once
// The fades from black, to black and from the background (ids 4, 65, 66).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// The kernels of this family's rows in the effect table (effect_table.h): each runs the effect ctx.id
// (the variants a kernel draws differ by id) and returns after its last step.
void RunFadeFromBlack(EffectContext& ctx);
void RunFadeToBlack(EffectContext& ctx);
void RunFadeFromBackground(EffectContext& ctx);

}  // namespace skenvara
