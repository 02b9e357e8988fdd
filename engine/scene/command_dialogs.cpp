#include "engine/scene/command_dialogs.h"

#include <atomic>

namespace skenvara {
namespace {

std::atomic<CommandEditor*> g_editor{nullptr};

}  // namespace

CommandEditor* GetCommandEditor() {
    return g_editor.load(std::memory_order_acquire);
}

void SetCommandEditor(CommandEditor* editor) {
    g_editor.store(editor, std::memory_order_release);
}

}  // namespace skenvara
