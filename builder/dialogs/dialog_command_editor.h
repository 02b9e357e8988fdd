#pragma once
// The builder's CommandEditor: opens the dialog of each command type on the engine's working copy and
// copies the dialog's values into it on OK. The program installs one with SetCommandEditor.
//
// Command types whose own dialogs are not built yet (Image/Text, Show, Move, Hide, Multimedia/Flash, Play,
// Stop, ShowHTML) get the description dialog when the command is already complete (it has its image,
// text, file, page or target), so that an existing command can be renamed; a new, empty one is cancelled
// rather than inserted half made. HideHTML, complete as it stands, always gets the description dialog.
#include "engine/command_dialogs.h"

namespace skenvara {

class DialogCommandEditor : public CommandEditor {
public:
    DialogCommandEditor() = default;
    // `parent` is the QWidget* of the window that owns the dialog, or null.
    int EditCommand(CCommand& working_copy, DialogParent parent) override;
};

}  // namespace skenvara
