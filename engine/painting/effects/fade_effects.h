#pragma once
// The fades from black, to black and from the background (ids 4, 65, 66).
#include "engine/painting/effects/effect_context.h"

namespace skenvara {

// Runs the effect ctx.id of this family; returns after its last step.
void RunFadeEffect(EffectContext& ctx);

}  // namespace skenvara
