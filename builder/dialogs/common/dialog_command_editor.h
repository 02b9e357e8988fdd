#pragma once
// The builder's CommandEditor: opens the dialog of each command type on the engine's working copy and
// copies the dialog's values into it on OK. The program installs one in its engine services; the main frame
// gives it the scene whose objects Show, Move and Hide pick from and to which their "New image" adds.
// Repeat, which has no settings of its own, gets the description dialog.
#include "engine/model/command_dialogs.h"

namespace skenvara {

class BuilderServices;

class DialogCommandEditor : public CommandEditor {
public:
    // The dialogs it opens reach what they need outside themselves through `services`.
    explicit DialogCommandEditor(BuilderServices& services) : services_(services) {}
    // `parent` is the QWidget* of the window that owns the dialog, or null.
    int EditCommand(CCommand& working_copy, DialogParent parent) override;
    void SetScene(EditScene scene) override { scene_ = std::move(scene); }

private:
    BuilderServices& services_;
    EditScene scene_;
};

}  // namespace skenvara
