#pragma once
// The dialog of Show, Move and Hide: the Image/Text object they act on, picked from the scene's objects,
// its picture, the position dialog of Show or Move, and "New image", which defines a new object at the
// end of the scene and picks it. Hide only picks its object.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/commands/image_ref_param.h"
#include "engine/model/command_dialogs.h"

class QLabel;

namespace skenvara {

class BuilderServices;

class CImagePreviewCtrl;
class ObjectList;

class CObjectCommandDlg : public CommandDialog {
    Q_OBJECT
public:
    // `param`'s target is the command's current one; `scene` gives the objects and takes new ones.
    CObjectCommandDlg(BuilderServices& services, const CImageRefParam& param, const CCommand& owner,
                      const EditScene& scene, QWidget* parent = nullptr);
    // The edited copy; its target is the chosen object (or none) after OK.
    const CImageRefParam& param() const { return param_; }

    ObjectList* object_list() const { return list_; }
    QLabel* images_label() const { return images_label_; }
    QPushButton* position_button() const { return position_; }
    QPushButton* colours_button() const { return colours_; }
    QPushButton* new_image_button() const { return new_image_; }
    CImagePreviewCtrl* preview() const { return preview_; }

protected:
    bool Commit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const CCommand* selected);
    void ShowSelection();
    void EditPosition();
    void EditColours();
    void NewImage();

    BuilderServices& services_;
    CImageRefParam param_;
    EditScene scene_;
    QLabel* images_label_;
    ObjectList* list_;
    QPushButton* position_;
    QPushButton* colours_;
    QPushButton* new_image_;
    CImagePreviewCtrl* preview_;
    QLabel* caption_;
};

}  // namespace skenvara
