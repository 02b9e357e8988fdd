#include "engine/effects/effect_context.h"

namespace skenvara {

// Until this family is drawn step by step, the new image appears at once.
void RunSnakeEffect(EffectContext& ctx) {
    ctx.window.BitBlt(ctx.position.x, ctx.position.y, ctx.width, ctx.height, ctx.work, 0, 0, kSrcCopy);
}

}  // namespace skenvara
