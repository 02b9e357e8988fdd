/*
 * Edits a copy of a Play command's parameters in three parts: the media picked from the scene, the
 * wait settings edited in a CPlaySettingsDlg, and test plays through a MediaTester that lives as
 * long as the dialog. Both exits stop the tester first, OK through Commit and Cancel through
 * reject, so no test play outlasts the dialog.
 */
#include "builder/dialogs/media/play_command_dialog.h"

#include <QGridLayout>
#include <QPushButton>

#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/media/play_settings_dialog.h"
#include "engine/commands/media.h"

namespace skenvara {

CPlayCommandDlg::CPlayCommandDlg(BuilderServices& services, const CPlayParam& param, const CCommand& owner,
                                 const EditScene& scene, QWidget* parent)
    : MediaPickDialog(owner, scene, param.target, false, parent),
      settings_(new QPushButton(tr("&Settings..."), this)),
      test_(new QPushButton(tr("&Test"), this)),
      stop_(new QPushButton(tr("St&op"), this)),
      tester_(services) {
    param_.CopyFrom(param);
    // The target is assigned on its own after the copy, so param_ starts out pointing at the
    // command's current media.
    param_.target = param.target;
    grid()->addWidget(settings_, 1, 1);
    grid()->addWidget(test_, 2, 1);
    grid()->addWidget(stop_, 3, 1);
    AddCommentButton(&param_.label);
    SetCaption(param_.label.text);

    connect(settings_, &QPushButton::clicked, this, &CPlayCommandDlg::EditSettings);
    connect(test_, &QPushButton::clicked, this, &CPlayCommandDlg::Test);
    connect(stop_, &QPushButton::clicked, this, [this] { tester_.StopAll(); });
}

void CPlayCommandDlg::EditSettings() {
    const CMedia* media = SelectedMedia();
    Size frame;
    if (media && media->kind == kMediaFlash) {
        media->GetFlashFrameSize(frame.cx, frame.cy);
        // A Flash media with no size set yet takes its movie's frame size as the start value. For
        // example, 0 x 0 becomes 550 x 400 for a 550 x 400 movie; a size that is already set
        // stays.
        if (param_.wait.width == 0 && param_.wait.height == 0) {
            param_.wait.width = frame.cx;
            param_.wait.height = frame.cy;
        }
    }
    CPlaySettingsDlg dialog(param_.wait, owner(), media ? media->kind : 0, frame, this);
    // Cancel keeps the earlier wait settings, but any frame size filled in above stays in param_.
    if (dialog.exec() != QDialog::Accepted) return;
    param_.wait.CopyFrom(dialog.param());
    RestoreDefaultButton(settings_, ok_button());
}

void CPlayCommandDlg::Test() {
    // A MIDI media plays as in the media dialog: from a file of its own, until "&Stop".
    if (const CMedia* media = SelectedMedia()) tester_.Play(*media, this);
}

void CPlayCommandDlg::reject() {
    tester_.StopAll();
    MediaPickDialog::reject();
}

bool CPlayCommandDlg::Commit() {
    tester_.StopAll();
    // Any test play is stopped before the target is taken. The target becomes the selected media,
    // or none when no row is chosen.
    param_.target = SelectedMedia();
    return true;
}

}  // namespace skenvara
