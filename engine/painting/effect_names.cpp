/*
 * Gives effect names from the effect table's rows, with a fallback for unknown ids.
 */
#include "engine/painting/effect_names.h"

namespace skenvara {

const char* GetEffectName(int id) {
    const EffectRow* row = FindEffect(id);
    // FindEffect is null outside 0..kEffectLast, e.g. for -1 or kEffectCount.
    return row ? row->name : "<not identified>";
}

}  // namespace skenvara
