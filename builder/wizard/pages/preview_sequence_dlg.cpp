/*
 * Shows one wizard object in an image preview control and lets the user play a media item through
 * a MediaTester. ShowWizardObject copies the object into the dialog's `working_` copy, so a
 * thumbnail can be made without touching the caller's object, and the preview then shows that
 * copy. The Test and Stop buttons are enabled only when media was given. Closing goes through
 * `done`, which stops playback first.
 */
#include "builder/wizard/pages/preview_sequence_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/image_preview_ctrl.h"
#include "builder/wizard/pages/sequence_settings_panel.h"
#include "engine/commands/media.h"

namespace skenvara {

// `working` is overwritten on every call, and it is the copy that gets the thumbnail and is shown,
// so `item` itself is never changed.
void ShowWizardObject(CImagePreviewCtrl* preview, const CImageText& item, CImageText& working) {
    working.CopyFrom(item);
    // Decoded from the bytes held in memory: the picture never goes through a file.
    if (!working.IsText() && working.thumbnail.empty() && !working.image.empty() &&
        !working.MakeThumbnail()) {
        // When the image bytes cannot be turned into a thumbnail, the preview shows no picture
        // instead of the object. Texts, and objects that already have a thumbnail or hold no
        // bytes, go straight to ShowCommand.
        preview->ShowNoImage();
        return;
    }
    preview->ShowCommand(working);
}

CPreviewSequenceDlg::CPreviewSequenceDlg(BuilderServices& services, const CImageText* object,
                                         const CMedia* media, QWidget* parent)
    : QDialog(parent),
      media_(media),
      preview_(WithControlId(new CImagePreviewCtrl(this), 1099)),
      tester_(services) {
    setWindowTitle(tr("Preview sequence"));
    setWindowModality(Qt::ApplicationModal);
    auto* caption = WithControlId(new QLabel(this), 1170);
    preview_->SetCaptionLabel(caption);
    auto* test = WizardButton(tr("&Test"), 1141, this);
    auto* stop = WizardButton(tr("&Stop"), 1356, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    WithControlId(buttons->button(QDialogButtonBox::Ok), 1);
    // Without media both buttons stay disabled, so the Test handler never dereferences a null
    // `media_`.
    for (QPushButton* b : {test, stop}) b->setEnabled(media_ != nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->addWidget(test);
    row->addWidget(stop);
    row->addStretch();
    row->addWidget(buttons);
    layout->addLayout(row);

    // A null object leaves the preview as it was constructed.
    if (object) ShowWizardObject(preview_, *object, working_);
    connect(test, &QPushButton::clicked, this, [this] {
        // Each press stops whatever the tester is playing before the media starts again.
        tester_.StopAll();
        tester_.Play(*media_, this);
    });
    connect(stop, &QPushButton::clicked, this, [this] { tester_.StopAll(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// accept, reject and the window's close button all end in done, so playback is stopped whichever
// way the dialog closes.
void CPreviewSequenceDlg::done(int result) {
    tester_.StopAll();
    QDialog::done(result);
}

}  // namespace skenvara
