#pragma once
// The Stop command's dialog: the media it stops. A double click on a row closes it, also with Ctrl held,
// which has cleared the choice first: then the command stops no media.
#include "builder/dialogs/media/media_pick_dialog.h"
#include "engine/commands/play_param.h"

namespace skenvara {

class CStopCommandDlg : public MediaPickDialog {
    Q_OBJECT
public:
    CStopCommandDlg(const CStopParam& param, const CCommand& owner, const EditScene& scene,
                    QWidget* parent = nullptr);
    // The edited copy; its target is the chosen media (or none) after OK.
    const CStopParam& param() const { return param_; }

protected:
    bool Commit() override;

private:
    CStopParam param_;
};

}  // namespace skenvara
