#pragma once
// How the engine opens a command's dialog without knowing any toolkit: the builder's engine services hold
// an editor that maps each command type to its dialog. Without one (the runtime, tools, tests) editing is
// cancelled.
#include <functional>
#include <memory>

#include "engine/model/command.h"

namespace skenvara {

class CCommandList;

// The scene being edited, as the dialogs of referring commands see it: the commands whose objects they
// list, and where a definition made from inside such a dialog ("New image") goes: the end of the scene.
struct EditScene {
    const CCommandList* commands = nullptr;
    std::function<void(std::unique_ptr<CCommand>)> append;
};

class CommandEditor {
public:
    virtual ~CommandEditor() = default;
    // Runs the dialog of `working_copy`'s type modally on it; returns IDOK or IDCANCEL.
    virtual int EditCommand(CCommand& working_copy, DialogParent parent) = 0;
    // The scene the dialogs work in (the builder's main frame gives its document's); an empty one when
    // none is open.
    virtual void SetScene(EditScene scene) { (void)scene; }
};

// The editor of the engine services in force (not owned), or none.
CommandEditor* GetCommandEditor();

}  // namespace skenvara
