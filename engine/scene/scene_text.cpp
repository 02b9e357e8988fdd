/*
 * Turns a command list into text: IndentCommands stores each command's Repeat/Until depth as its
 * indent, and DumpSceneText writes that many spaces before each description.
 */
#include "engine/scene/scene_text.h"

#include <algorithm>

namespace skenvara {

void IndentCommands(CCommandList& list, int tab_size) {
    // The level is 64-bit and may go below zero, so extra Untils never overflow. With tab 4,
    // Until, Repeat, X stores 0, 0, 0, because the level goes -4, then 0.
    int64_t level = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        CCommand* c = list[i];
        // Lowering before storing puts an Until level with its Repeat.
        if (c->GetType() == kCmdUntil) level -= tab_size;
        c->indent = static_cast<int32_t>(std::clamp<int64_t>(level, 0, INT32_MAX));
        if (c->GetType() == kCmdRepeat) level += tab_size;
    }
}

std::string DumpSceneText(const CCommandList& list, const char* eol) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        const CCommand* c = list[i];
        // At most 10000 spaces are written, however large the stored indent.
        if (c->indent > 0) out.append(static_cast<size_t>(std::min<int32_t>(c->indent, 10000)), ' ');
        c->Describe(out);
        out += eol;
    }
    return out;
}

}  // namespace skenvara
