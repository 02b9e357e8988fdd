#pragma once
// How the engine opens a command's dialog without knowing any toolkit: the builder installs an editor
// that maps each command type to its dialog. Without one (the runtime, tools, tests) editing is cancelled.
#include "engine/command.h"

namespace skenvara {

class CommandEditor {
public:
    virtual ~CommandEditor() = default;
    // Runs the dialog of `working_copy`'s type modally on it; returns IDOK or IDCANCEL.
    virtual int EditCommand(CCommand& working_copy, DialogParent parent) = 0;
};

CommandEditor* GetCommandEditor();
// Installs `editor` (not owned), or none.
void SetCommandEditor(CommandEditor* editor);

}  // namespace skenvara
