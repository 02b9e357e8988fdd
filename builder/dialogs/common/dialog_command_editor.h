#pragma once
// The builder's CommandEditor: opens the dialog of each command type on the engine's working copy and
// copies the dialog's values into it on OK. The program installs one in its engine services; the main frame
// gives it the scene whose objects Show, Move and Hide pick from and to which their "New image" adds.
// Repeat, which has no settings of its own, gets the description dialog.
#include "engine/model/command_dialogs.h"

namespace skenvara {

class DialogCommandEditor : public CommandEditor {
public:
    DialogCommandEditor() = default;
    // `parent` is the QWidget* of the window that owns the dialog, or null.
    int EditCommand(CCommand& working_copy, DialogParent parent) override;
    void SetScene(EditScene scene) override { scene_ = std::move(scene); }

private:
    EditScene scene_;
};

}  // namespace skenvara
