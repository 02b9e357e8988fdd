#pragma once
// The Play command's dialog: the media it plays, "&Settings..." for how, and a test play of the chosen
// media with "&Test" and "&Stop".
#include "builder/dialogs/media/media_pick_dialog.h"
#include "builder/dialogs/media/media_tester.h"
#include "engine/commands/play_param.h"

namespace skenvara {

class BuilderServices;

class CPlayCommandDlg : public MediaPickDialog {
    Q_OBJECT
public:
    // `param`'s target is the command's current one; `scene` gives the media to choose from.
    CPlayCommandDlg(BuilderServices& services, const CPlayParam& param, const CCommand& owner,
                    const EditScene& scene, QWidget* parent = nullptr);
    // The edited copy; its target is the chosen media (or none) after OK.
    const CPlayParam& param() const { return param_; }

    QPushButton* settings_button() const { return settings_; }
    QPushButton* test_button() const { return test_; }
    QPushButton* stop_button() const { return stop_; }
    MediaTester& tester() { return tester_; }

    void reject() override;

protected:
    bool Commit() override;

private:
    void EditSettings();
    void Test();

    CPlayParam param_;
    QPushButton* settings_;
    QPushButton* test_;
    QPushButton* stop_;
    MediaTester tester_;
};

}  // namespace skenvara
