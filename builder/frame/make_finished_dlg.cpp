/*
 * Builds the "Make process finished" window: a label with the folder's text, which the mouse can
 * select, and an OK box with an extra "Go to folder" button. Go to folder hands the folder to the
 * desktop through the services and then closes the window, as OK does.
 */
#include "builder/frame/make_finished_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/frame_prompts.h"

namespace skenvara {

CMakeFinishedDlg::CMakeFinishedDlg(BuilderServices& services, const QString& folder, QWidget* parent)
    : QDialog(parent), services_(services), folder_(folder) {
    setObjectName(QStringLiteral("makeFinishedDialog"));
    setWindowTitle(tr("Make process finished"));
    auto* layout = new QVBoxLayout(this);
    folder_text_ = new QLabel(folder, this);
    folder_text_->setObjectName(QStringLiteral("control1420"));
    folder_text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder_text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    go_ = buttons->addButton(tr("Go to folder"), QDialogButtonBox::ActionRole);
    go_->setObjectName(QStringLiteral("control1421"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The window accepts after the hand-over, so both buttons end exec() the same way.
    connect(go_, &QPushButton::clicked, this, [this] {
        OpenOrTell(services_, this, folder_, HandOver::Folder);
        accept();
    });
}

}  // namespace skenvara
