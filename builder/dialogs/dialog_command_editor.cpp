/*
 * Dispatches a command to the dialog that edits its type, chosen by the type code from GetType,
 * and casts the command to the matching class before building that dialog on it. Every branch runs
 * its dialog through Run, so the working copy is written only after OK and is left as it was on
 * Cancel; the result is IDOK or IDCANCEL. Types without a dialog of their own edit only a label
 * through the description dialog.
 */
#include "builder/dialogs/dialog_command_editor.h"

#include <QWidget>

#include "builder/dialogs/colours_dialog.h"
#include "builder/dialogs/comment_dialog.h"
#include "builder/dialogs/description_dialog.h"
#include "builder/dialogs/image_object_dialog.h"
#include "builder/dialogs/line_dialog.h"
#include "builder/dialogs/object_command_dialog.h"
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
    // Any result other than Accepted, such as Escape or the close box, counts as Cancel and `take`
    // is never called, so the working copy keeps its values.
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
    // static_cast does no check: the caller's switch must pair each type code with its settings
    // class, kCmdPlay with CPlayParam and kCmdStop with CStopParam.
    auto& c = static_cast<CParamCommand<Param>&>(command);
    return EditLabel(c.param.label, command, parent);
}

}  // namespace

int DialogCommandEditor::EditCommand(CCommand& command, DialogParent parent_handle) {
    auto* parent = static_cast<QWidget*>(parent_handle);
    switch (command.GetType()) {
        // For Wait, Until and Cls only the settings object is copied back from the dialog; the
        // rest of the command is left as it was.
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
        // Url, Line, Comment and Image/Text dialogs are built on the whole command and hand back a
        // whole edited one, which the command's own CopyFrom takes over.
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
        // Repeat and HideHtml edit only the label kept on the command itself.
        case kCmdRepeat:
        case kCmdHideHtml:
            return EditLabel(command.label, command, parent);
        case kCmdImageText: {
            auto& c = static_cast<CImageText&>(command);
            CImageObjectDlg dialog(c, parent);
            return Run(dialog, [&](const CImageObjectDlg& d) { c.CopyFrom(d.item()); });
        }
        // Until these have dialogs of their own, a line of them opens its description like any other,
        // also one added with default values.
        case kCmdMedia:
        case kCmdShowHtml:
            return EditLabel(command.label, command, parent);
        case kCmdShow:
        case kCmdMove:
        case kCmdHide: {
            auto& c = static_cast<ObjectCommand&>(command);
            CObjectCommandDlg dialog(c.param, command, scene_, parent);
            // The working copy takes the chosen target; Edit moves the command between dependents.
            return Run(dialog, [&](const CObjectCommandDlg& d) {
                c.param.CopyFrom(d.param());
                c.SetTarget(d.param().target);
            });
        }
        case kCmdPlay:
            // Play and Stop keep their label inside the settings object rather than in
            // command.label, hence EditParamLabel instead of EditLabel.
            return EditParamLabel<CPlayParam>(command, parent);
        case kCmdStop:
            return EditParamLabel<CStopParam>(command, parent);
    }
    // Reached only for a type code the switch does not list: nothing opens and the caller sees a
    // cancel.
    return IDCANCEL;
}

}  // namespace skenvara
