/*
 * Maps each command type to a function that opens its dialog on the engine's working copy and
 * copies the values back on OK. EditCommand checks the type's range and indexes kCommandDialogs by
 * it directly, so each row must sit at the index of its type. Every editor funnels through Run,
 * which returns IDCANCEL on any result other than Accepted and then leaves the working copy
 * untouched. Show, Move, Hide, Play and Stop go through RunReferring, which also passes the chosen
 * target to the command.
 */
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
    // The dialog's Commit() already ran inside accept(), so only accepted, checked values reach
    // `take`.
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    take(dialog);
    return IDOK;
}

// Opens the dialog of one command type on `command` (a working copy of that type); returns IDOK after
// copying the dialog's values into it, else IDCANCEL.
using CommandDialog = int (*)(CCommand& command, BuilderServices& services, const EditScene& scene,
                              QWidget* parent);

// Repeat has no settings of its own: the description dialog edits its label.
int EditRepeat(CCommand& command, BuilderServices&, const EditScene&, QWidget* parent) {
    // The command is also passed as owner, so the caption names its type.
    CDescriptionDlg dialog(command.label, command, parent);
    return Run(dialog, [&](const CDescriptionDlg& d) { command.label.CopyFrom(d.label()); });
}

int EditWait(CCommand& command, BuilderServices&, const EditScene&, QWidget* parent) {
    // The static_cast relies on the table giving this function only to kCmdWait, so the command
    // really is a CWait; the same holds for each editor below.
    auto& c = static_cast<CWait&>(command);
    CWaitDlg dialog(c.param, command, parent);
    return Run(dialog, [&](const CWaitDlg& d) { c.param.CopyFrom(d.param()); });
}

int EditUntil(CCommand& command, BuilderServices&, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CUntil&>(command);
    CUntilDlg dialog(c.param, command, parent);
    return Run(dialog, [&](const CUntilDlg& d) { c.param.CopyFrom(d.param()); });
}

int EditCls(CCommand& command, BuilderServices& services, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CCls&>(command);
    // For Cls the colour dialog adds a Comment button that edits the label inside param, so that
    // label comes back with the colour.
    CColoursDlg dialog(services, c.param, command, parent);
    return Run(dialog, [&](const CColoursDlg& d) { c.param.CopyFrom(d.colour()); });
}

int EditUrl(CCommand& command, BuilderServices&, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CUrl&>(command);
    CUrlCommandDlg dialog(c, parent);
    return Run(dialog, [&](const CUrlCommandDlg& d) { c.CopyFrom(d.url()); });
}

int EditLine(CCommand& command, BuilderServices& services, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CLine&>(command);
    CLineDlg dialog(services, c, parent);
    return Run(dialog, [&](const CLineDlg& d) { c.CopyFrom(d.line()); });
}

int EditComment(CCommand& command, BuilderServices&, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CComment&>(command);
    CCommentDlg dialog(c, parent);
    return Run(dialog, [&](const CCommentDlg& d) { c.CopyFrom(d.comment()); });
}

int EditImageText(CCommand& command, BuilderServices& services, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CImageText&>(command);
    CImageObjectDlg dialog(services, c, parent);
    return Run(dialog, [&](const CImageObjectDlg& d) { c.CopyFrom(d.item()); });
}

int EditMedia(CCommand& command, BuilderServices& services, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CMedia&>(command);
    CMediaObjectDlg dialog(services, c, parent);
    return Run(dialog, [&](const CMediaObjectDlg& d) { c.CopyFrom(d.media()); });
}

int EditShowHtml(CCommand& command, BuilderServices& services, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CShowHtml&>(command);
    // The HTML dialog yields three parts: the command's own fields, the display parameters and the
    // page text kept as name; all three are copied.
    CHtmlSettingsDlg dialog(services, c.display, c, parent);
    return Run(dialog, [&](const CHtmlSettingsDlg& d) {
        c.CopyFrom(d.show_html());
        c.display.CopyFrom(d.display());
        c.name = d.PageText();
    });
}

int EditHideHtml(CCommand& command, BuilderServices&, const EditScene&, QWidget* parent) {
    auto& c = static_cast<CHideHtml&>(command);
    // Hide HTML has no display settings, so the dialog gets a default CDisplayParam and is built
    // without services.
    CHtmlSettingsDlg dialog(CDisplayParam{}, c, parent);
    return Run(dialog, [&](const CHtmlSettingsDlg& d) { c.CopyFrom(d.hide_html()); });
}

// The working copy takes the values and the chosen target; Edit moves the command between dependents.
template <class Dialog>
int RunReferring(Dialog& dialog, CCommand& command, auto& param) {
    // The target is handed to SetTarget as well as copied with param, so the command itself sees
    // the change of target.
    return Run(dialog, [&](const Dialog& d) {
        param.CopyFrom(d.param());
        command.SetTarget(d.param().target);
    });
}

int EditObjectCommand(CCommand& command, BuilderServices& services, const EditScene& scene, QWidget* parent) {
    // Show, Move and Hide share one editor through the ObjectCommand base and its CImageRefParam.
    CImageRefParam& param = static_cast<ObjectCommand&>(command).param;
    // scene_ holds what the main frame last gave through SetScene; a dialog opened before that
    // gets a default EditScene.
    CObjectCommandDlg dialog(services, param, command, scene, parent);
    return RunReferring(dialog, command, param);
}

int EditPlay(CCommand& command, BuilderServices& services, const EditScene& scene, QWidget* parent) {
    CPlayParam& param = static_cast<CPlay&>(command).param;
    CPlayCommandDlg dialog(services, param, command, scene, parent);
    return RunReferring(dialog, command, param);
}

int EditStop(CCommand& command, BuilderServices&, const EditScene& scene, QWidget* parent) {
    CStopParam& param = static_cast<CStop&>(command).param;
    CStopCommandDlg dialog(param, command, scene, parent);
    return RunReferring(dialog, command, param);
}

// Each row pairs a type with its editor; EditCommand uses the row's position, not its type field.
constexpr struct {
    CommandType type;
    CommandDialog edit;
} kCommandDialogs[] = {
    {kCmdImageText, &EditImageText}, {kCmdShow, &EditObjectCommand},
    {kCmdMove, &EditObjectCommand},  {kCmdHide, &EditObjectCommand},
    {kCmdWait, &EditWait},           {kCmdCls, &EditCls},
    {kCmdRepeat, &EditRepeat},       {kCmdUntil, &EditUntil},
    {kCmdLine, &EditLine},           {kCmdMedia, &EditMedia},
    {kCmdPlay, &EditPlay},           {kCmdStop, &EditStop},
    {kCmdComment, &EditComment},     {kCmdUrl, &EditUrl},
    {kCmdShowHtml, &EditShowHtml},   {kCmdHideHtml, &EditHideHtml},
};

static_assert(HasOneRowPerCommandType(kCommandDialogs));

}  // namespace

int DialogCommandEditor::EditCommand(CCommand& command, DialogParent parent_handle) {
    const int type = command.GetType();
    // A negative or too-large type cancels without opening a dialog and keeps the index inside
    // kCommandDialogs.
    if (type < 0 || type >= kCommandTypeCount) return IDCANCEL;
    // The opaque DialogParent is cast back to the QWidget* it holds; null gives a dialog without a
    // parent window.
    return kCommandDialogs[type].edit(command, services_, scene_, static_cast<QWidget*>(parent_handle));
}

}  // namespace skenvara
