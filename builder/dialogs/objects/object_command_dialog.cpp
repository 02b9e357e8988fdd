/*
 * Chooses which Image/Text object a command targets, from the scene's list of such objects, and
 * edits a copy of the command's reference record. Selecting a row redraws the preview; Position
 * opens the Move or the Show position dialog according to the owner's type, and New image edits a
 * fresh Image/Text, appends it to the scene and selects it. The target is written to the copy only
 * on OK, and a double click on a row accepts straight away.
 */
#include "builder/dialogs/objects/object_command_dialog.h"

#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/dialogs/common/colours_dialog.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/object_list.h"
#include "builder/dialogs/objects/move_position_dialog.h"
#include "builder/dialogs/objects/show_position_dialog.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"

namespace skenvara {
CObjectCommandDlg::CObjectCommandDlg(BuilderServices& services, const CImageRefParam& param,
                                     const CCommand& owner, const EditScene& scene, QWidget* parent)
    : CommandDialog(owner, parent),
      services_(services),
      scene_(scene),
      images_label_(new QLabel(tr("&Images"), this)),
      list_(new ObjectList(this)),
      position_(new QPushButton(tr("&Position..."), this)),
      colours_(new QPushButton(tr("&Colours..."), this)),
      new_image_(new QPushButton(tr("New image"), this)),
      preview_(new CImagePreviewCtrl(this)),
      caption_(new QLabel(this)) {
    param_.CopyFrom(param);
    // The target is assigned from the given record as well, so the list opens on it.
    param_.target = param.target;
    images_label_->setBuddy(list_);
    ObjectList::SetDeselectTip(images_label_);
    // Names wider than the list scroll sideways rather than being cut.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setMinimumWidth(200);
    // Mouse events of an item view arrive at its viewport, so the double click is caught there.
    list_->viewport()->installEventFilter(this);
    preview_->SetCaptionLabel(caption_);

    auto* grid = new QGridLayout;
    grid->addWidget(images_label_, 0, 0);
    grid->addWidget(list_, 1, 0, 4, 1);
    grid->addWidget(position_, 1, 1);
    grid->addWidget(colours_, 2, 1);
    grid->addWidget(new_image_, 3, 1);
    auto* shown = new QVBoxLayout;
    shown->addWidget(new QLabel(tr("Preview (stretched)"), this));
    shown->addWidget(preview_);
    shown->addWidget(caption_);
    shown->addStretch(1);
    grid->addLayout(shown, 0, 2, 5, 1);
    content()->addLayout(grid);
    AddCommentButton(&param_.label);

    // The colour part is kept as it is: its button stays hidden, as it always was.
    colours_->hide();
    // A Hide command offers neither a position nor a new image.
    const bool hide = owner.GetType() == kCmdHide;
    position_->setVisible(!hide);
    new_image_->setVisible(!hide);
    // Without a scene to add to, a new object would be lost.
    new_image_->setEnabled(static_cast<bool>(scene_.append) && scene_.commands != nullptr);
    if (!hide) position_->setDefault(true);
    // Fill also updates the preview, so it matches the initial selection.
    Fill(param_.target);
    SetCaption(param_.label.text);

    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CObjectCommandDlg::ShowSelection);
    connect(position_, &QPushButton::clicked, this, &CObjectCommandDlg::EditPosition);
    connect(colours_, &QPushButton::clicked, this, &CObjectCommandDlg::EditColours);
    connect(new_image_, &QPushButton::clicked, this, &CObjectCommandDlg::NewImage);
}

void CObjectCommandDlg::Fill(const CCommand* selected) {
    // Without a command list the list is left as it is, but the preview is still refreshed.
    if (scene_.commands) list_->Fill(*scene_.commands, kCmdImageText, selected);
    ShowSelection();
}

void CObjectCommandDlg::ShowSelection() {
    // The cast relies on the list holding only kCmdImageText commands; with nothing selected the
    // preview shows no image.
    const auto* item = static_cast<const CImageText*>(list_->SelectedCommand());
    if (item)
        preview_->ShowCommand(*item);
    else
        preview_->ShowNoImage();
}

bool CObjectCommandDlg::eventFilter(QObject* watched, QEvent* event) {
    // A double click picks and closes, except with Ctrl, which only clears the choice.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event is consumed here, so it neither accepts the dialog nor reaches the list.
        if (mouse->modifiers() & Qt::ControlModifier) return true;
        // A double click on empty space below the rows falls through to the default handling.
        if (list_->indexAt(mouse->position().toPoint()).isValid()) {
            accept();
            return true;
        }
    }
    return CommandDialog::eventFilter(watched, event);
}

void CObjectCommandDlg::EditPosition() {
    const auto* item = static_cast<const CImageText*>(list_->SelectedCommand());
    if (owner().GetType() == kCmdMove) {
        CMovePositionDlg dialog(param_.display, owner(), this);
        if (dialog.exec() != QDialog::Accepted) return;
        param_.display.CopyFrom(dialog.display());
    } else {
        // The Show dialog is told whether the selected object is a text.
        CShowPositionDlg dialog(param_.display, owner(), item && item->IsText(), this);
        if (dialog.exec() != QDialog::Accepted) return;
        param_.display.CopyFrom(dialog.display());
    }
    // Focus and the default return to Position after an accepted edit.
    position_->setFocus();
    position_->setDefault(true);
}

void CObjectCommandDlg::EditColours() {
    CColoursDlg dialog(services_, param_.colour, owner(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    param_.colour.CopyFrom(dialog.colour());
    RestoreDefaultButton(colours_, ok_button());
}

void CObjectCommandDlg::NewImage() {
    if (!scene_.append) return;
    auto image = std::make_unique<CImageText>();
    // A cancelled edit drops the new object, which the unique_ptr then deletes.
    if (image->Edit(static_cast<QWidget*>(this)) != IDOK) return;
    // The raw pointer is kept before the move so that the refilled list can select the new object.
    const CCommand* made = image.get();
    scene_.append(std::move(image));
    Fill(made);
}

bool CObjectCommandDlg::Commit() {
    // Null when no row is selected.
    param_.target = list_->SelectedCommand();
    return true;
}

}  // namespace skenvara
