/*
 * Fills an ObjectList with the scene's Media commands, with `target` chosen, and watches the
 * list's viewport for double clicks. A double click on a row accepts the dialog. With Ctrl held it
 * does so only when ctrl_double_click_accepts is set; otherwise the click is swallowed.
 * SelectedMedia casts the list's chosen command to CMedia.
 */
#include "builder/dialogs/media/media_pick_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "builder/dialogs/common/object_list.h"
#include "engine/commands/media.h"

namespace skenvara {

MediaPickDialog::MediaPickDialog(const CCommand& owner, const EditScene& scene, const CCommand* target,
                                 bool ctrl_double_click_accepts, QWidget* parent)
    : CommandDialog(owner, parent),
      label_(new QLabel(tr("M&edia"), this)),
      list_(new ObjectList(this)),
      grid_(new QGridLayout),
      ctrl_double_click_accepts_(ctrl_double_click_accepts) {
    label_->setBuddy(list_);
    ObjectList::SetDeselectTip(label_);
    list_->setMinimumWidth(200);
    list_->viewport()->installEventFilter(this);
    grid_->addWidget(label_, 0, 0);
    grid_->addWidget(list_, 1, 0, 4, 1);
    grid_->setRowStretch(4, 1);
    content()->addLayout(grid_);
    // Without a command list nothing is filled in.
    if (scene.commands) list_->Fill(*scene.commands, kCmdMedia, target);
}

CMedia* MediaPickDialog::SelectedMedia() const {
    return static_cast<CMedia*>(list_->SelectedCommand());
}

bool MediaPickDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool ctrl = (mouse->modifiers() & Qt::ControlModifier) != 0;
        if (ctrl && !ctrl_double_click_accepts_) return true;
        // With Ctrl the press before has cleared the choice: the dialog closes with no media.
        if (list_->indexAt(mouse->position().toPoint()).isValid()) {
            accept();
            return true;
        }
    }
    return CommandDialog::eventFilter(watched, event);
}

}  // namespace skenvara
