#pragma once
// The preview of one wizard sequence: its image or text in the picture box, or its sound on "&Test".
#include <QDialog>

#include "builder/dialogs/media/media_tester.h"
#include "engine/commands/image_text.h"

namespace skenvara {

class BuilderServices;

class CImagePreviewCtrl;
class CMedia;

class CPreviewSequenceDlg : public QDialog {
    Q_OBJECT
public:
    // Either may be null; the media must stay unchanged while the dialog lives. The dialog is modal for
    // the whole application, so the page that opened it waits until it closes.
    CPreviewSequenceDlg(BuilderServices& services, const CImageText* object, const CMedia* media,
                        QWidget* parent = nullptr);

    CImagePreviewCtrl* preview() const { return preview_; }
    MediaTester& tester() { return tester_; }
    void done(int result) override;

private:
    const CMedia* media_;
    CImageText working_;
    CImagePreviewCtrl* preview_;
    MediaTester tester_;
};

// Shows `item` in `preview`; an image without a thumbnail is decoded from its bytes into `working`'s.
void ShowWizardObject(CImagePreviewCtrl* preview, const CImageText& item, CImageText& working);

}  // namespace skenvara
