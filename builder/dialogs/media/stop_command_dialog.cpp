/*
 * Edits a copy of a Stop command's parameters. Commit stores the selected media as the target, or
 * none when no row is selected.
 */
#include "builder/dialogs/media/stop_command_dialog.h"

#include "engine/commands/media.h"

namespace skenvara {

CStopCommandDlg::CStopCommandDlg(const CStopParam& param, const CCommand& owner, const EditScene& scene,
                                 QWidget* parent)
    : MediaPickDialog(owner, scene, param.target, true, parent) {
    param_.CopyFrom(param);
    param_.target = param.target;
    AddCommentButton(&param_.label);
    SetCaption(param_.label.text);
}

bool CStopCommandDlg::Commit() {
    param_.target = SelectedMedia();
    return true;
}

}  // namespace skenvara
