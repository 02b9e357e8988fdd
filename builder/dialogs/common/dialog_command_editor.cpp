#include "builder/dialogs/common/dialog_command_editor.h"

#include <QWidget>

#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/description_dialog.h"
#include "builder/dialogs/media/media_object_dialog.h"
#include "builder/dialogs/media/play_command_dialog.h"
#include "builder/dialogs/media/stop_command_dialog.h"
#include "builder/dialogs/objects/image_object_dialog.h"
#include "builder/dialogs/objects/line_dialog.h"
#include "builder/dialogs/objects/object_command_dialog.h"
#include "builder/dialogs/pages/html_settings_dialog.h"
#include "builder/dialogs/simple/comment_dialog.h"
#include "builder/dialogs/simple/until_dialog.h"
#include "builder/dialogs/simple/url_dialog.h"
#include "builder/dialogs/simple/wait_dialog.h"
#include "engine/base/notifier.h"
#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"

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
            CColoursDlg dialog(services_, c.param, command, parent);
            return Run(dialog, [&](const CColoursDlg& d) { c.param.CopyFrom(d.colour()); });
        }
        case kCmdUrl: {
            auto& c = static_cast<CUrl&>(command);
            CUrlCommandDlg dialog(c, parent);
            return Run(dialog, [&](const CUrlCommandDlg& d) { c.CopyFrom(d.url()); });
        }
        case kCmdLine: {
            auto& c = static_cast<CLine&>(command);
            CLineDlg dialog(services_, c, parent);
            return Run(dialog, [&](const CLineDlg& d) { c.CopyFrom(d.line()); });
        }
        case kCmdComment: {
            auto& c = static_cast<CComment&>(command);
            CCommentDlg dialog(c, parent);
            return Run(dialog, [&](const CCommentDlg& d) { c.CopyFrom(d.comment()); });
        }
        case kCmdRepeat:
            return EditLabel(command.label, command, parent);
        case kCmdImageText: {
            auto& c = static_cast<CImageText&>(command);
            CImageObjectDlg dialog(services_, c, parent);
            return Run(dialog, [&](const CImageObjectDlg& d) { c.CopyFrom(d.item()); });
        }
        case kCmdMedia: {
            auto& c = static_cast<CMedia&>(command);
            CMediaObjectDlg dialog(services_, c, parent);
            return Run(dialog, [&](const CMediaObjectDlg& d) { c.CopyFrom(d.media()); });
        }
        case kCmdShowHtml: {
            auto& c = static_cast<CShowHtml&>(command);
            CHtmlSettingsDlg dialog(services_, c.display, c, parent);
            return Run(dialog, [&](const CHtmlSettingsDlg& d) {
                c.CopyFrom(d.show_html());
                c.display.CopyFrom(d.display());
                c.name = d.PageText();
            });
        }
        case kCmdHideHtml: {
            auto& c = static_cast<CHideHtml&>(command);
            CHtmlSettingsDlg dialog(CDisplayParam{}, c, parent);
            return Run(dialog, [&](const CHtmlSettingsDlg& d) { c.CopyFrom(d.hide_html()); });
        }
        case kCmdShow:
        case kCmdMove:
        case kCmdHide: {
            auto& c = static_cast<ObjectCommand&>(command);
            CObjectCommandDlg dialog(services_, c.param, command, scene_, parent);
            // The working copy takes the chosen target; Edit moves the command between dependents.
            return Run(dialog, [&](const CObjectCommandDlg& d) {
                c.param.CopyFrom(d.param());
                c.SetTarget(d.param().target);
            });
        }
        case kCmdPlay: {
            auto& c = static_cast<CPlay&>(command);
            CPlayCommandDlg dialog(services_, c.param, command, scene_, parent);
            return Run(dialog, [&](const CPlayCommandDlg& d) {
                c.param.CopyFrom(d.param());
                c.SetTarget(d.param().target);
            });
        }
        case kCmdStop: {
            auto& c = static_cast<CStop&>(command);
            CStopCommandDlg dialog(c.param, command, scene_, parent);
            return Run(dialog, [&](const CStopCommandDlg& d) {
                c.param.CopyFrom(d.param());
                c.SetTarget(d.param().target);
            });
        }
    }
    return IDCANCEL;
}

}  // namespace skenvara
