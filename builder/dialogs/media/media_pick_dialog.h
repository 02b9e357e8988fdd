#pragma once
// The frame of the Play and Stop dialogs: the scene's media definitions in a list under "M&edia", the
// row of the command's target chosen. Ctrl+click clears the choice; a double click on a row acts as OK,
// in the Play dialog only without Ctrl.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/model/command_dialogs.h"

class QGridLayout;
class QLabel;

namespace skenvara {

class CMedia;
class ObjectList;

class MediaPickDialog : public CommandDialog {
    Q_OBJECT
public:
    ObjectList* media_list() const { return list_; }
    QLabel* media_label() const { return label_; }
    // The media of the chosen row, or null.
    CMedia* SelectedMedia() const;

protected:
    MediaPickDialog(const CCommand& owner, const EditScene& scene, const CCommand* target,
                    bool ctrl_double_click_accepts, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the dialog adds its buttons beside the list (column 1, from row 1 on).
    QGridLayout* grid() const { return grid_; }

private:
    QLabel* label_;
    ObjectList* list_;
    QGridLayout* grid_;
    bool ctrl_double_click_accepts_;
};

}  // namespace skenvara
