#include "builder/dialogs/dialog_command_editor.h"

#include <QWidget>

#include "builder/dialogs/colours_dialog.h"
#include "builder/dialogs/comment_dialog.h"
#include "builder/dialogs/description_dialog.h"
#include "builder/dialogs/line_dialog.h"
#include "builder/dialogs/until_dialog.h"
#include "builder/dialogs/url_dialog.h"
#include "builder/dialogs/wait_dialog.h"
#include "engine/html_commands.h"
#include "engine/image_text.h"
#include "engine/media.h"
#include "engine/notifier.h"
#include "engine/object_commands.h"

namespace skenvara {
namespace {

// Runs `dialog` modally; on OK hands it to `take`, which copies its values into the working copy.
template <class Dialog, class Take>
int Run(Dialog& dialog, Take take) {
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    take(dialog);
    return IDOK;
}

int EditLabel(CCommandLabel& label, const CCommand& owner, QWidget* parent) {
    CDescriptionDlg dialog(label, owner, parent);
    return Run(dialog, [&](const CDescriptionDlg& d) { label.CopyFrom(d.label()); });
}

// A settings-carrying command: its dialog edits the label kept in the settings object.
template <class Param>
int EditParamLabel(CCommand& command, QWidget* parent) {
    auto& c = static_cast<CParamCommand<Param>&>(command);
    return EditLabel(c.param.label, command, parent);
}

bool IsComplete(const CCommand& command) {
    switch (command.GetType()) {
        case kCmdImageText: {
            const auto& item = static_cast<const CImageText&>(command);
            return item.IsText() ? !item.text.empty() : !item.image.empty();
        }
        case kCmdMedia:
            return !static_cast<const CMedia&>(command).data.empty();
        case kCmdShowHtml:
            return !static_cast<const CShowHtml&>(command).name.empty();
        case kCmdShow:
        case kCmdMove:
        case kCmdHide:
        case kCmdPlay:
        case kCmdStop:
            return command.GetTarget() != nullptr;
        default:
            return true;
    }
}

}  // namespace

int DialogCommandEditor::EditCommand(CCommand& command, DialogParent parent_handle) {
    auto* parent = static_cast<QWidget*>(parent_handle);
    switch (command.GetType()) {
        case kCmdWait: {
            auto& c = static_cast<CWait&>(command);
            CWaitDlg dialog(c.param, command, parent);
            return Run(dialog, [&](const CWaitDlg& d) { c.param.CopyFrom(d.param()); });
        }
        case kCmdUntil: {
            auto& c = static_cast<CUntil&>(command);
            CUntilDlg dialog(c.param, command, parent);
            return Run(dialog, [&](const CUntilDlg& d) { c.param.CopyFrom(d.param()); });
        }
        case kCmdCls: {
            auto& c = static_cast<CCls&>(command);
            CColoursDlg dialog(c.param, command, parent);
            return Run(dialog, [&](const CColoursDlg& d) { c.param.CopyFrom(d.colour()); });
        }
        case kCmdUrl: {
            auto& c = static_cast<CUrl&>(command);
            CUrlCommandDlg dialog(c, parent);
            return Run(dialog, [&](const CUrlCommandDlg& d) { c.CopyFrom(d.url()); });
        }
        case kCmdLine: {
            auto& c = static_cast<CLine&>(command);
            CLineDlg dialog(c, parent);
            return Run(dialog, [&](const CLineDlg& d) { c.CopyFrom(d.line()); });
        }
        case kCmdComment: {
            auto& c = static_cast<CComment&>(command);
            CCommentDlg dialog(c, parent);
            return Run(dialog, [&](const CCommentDlg& d) { c.CopyFrom(d.comment()); });
        }
        case kCmdRepeat:
        case kCmdHideHtml:
            return EditLabel(command.label, command, parent);
        case kCmdImageText:
            if (!IsComplete(command)) return IDCANCEL;
            return EditLabel(command.label, command, parent);
        // Until these have dialogs of their own, a line of them opens its description like any other,
        // also one added with default values.
        case kCmdMedia:
        case kCmdShowHtml:
            return EditLabel(command.label, command, parent);
        case kCmdShow:
        case kCmdMove:
        case kCmdHide:
            if (!IsComplete(command)) return IDCANCEL;
            return EditParamLabel<CImageRefParam>(command, parent);
        case kCmdPlay:
            return EditParamLabel<CPlayParam>(command, parent);
        case kCmdStop:
            return EditParamLabel<CStopParam>(command, parent);
    }
    return IDCANCEL;
}

}  // namespace skenvara
