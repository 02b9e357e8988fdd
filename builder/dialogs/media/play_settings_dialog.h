#pragma once
// How a Play command plays its media: waiting (a number of times or endlessly) or not, a Flash timer, and
// for video and Flash where and how large. Which controls take input follows PlaySettingsRules.
#include "builder/dialogs/common/command_dialog.h"
#include "builder/dialogs/media/play_settings_rules.h"
#include "engine/base/environment.h"
#include "engine/records/until_param.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace skenvara {

class ArrowField;
class PositionGroup;

class CPlaySettingsDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr double kMaxSeconds = 600.0;
    static constexpr int kMaxCount = 999999;
    static constexpr int kArrowMaxCount = 5000;

    // `kind` is the chosen media's kind (0 when none is chosen); `flash_frame` the movie's frame size for
    // a Flash media, which "Default size" puts back.
    CPlaySettingsDlg(const CPlayWaitParam& param, const CCommand& owner, int32_t kind, Size flash_frame,
                     QWidget* parent = nullptr);
    const CPlayWaitParam& param() const { return param_; }
    const PlaySettingsRules& rules() const { return rules_; }

    QRadioButton* play_radio(int mode) const { return play_[mode]; }
    QRadioButton* repeat_radio(int choice) const { return repeat_[choice]; }
    ArrowField* count_field() const { return count_; }
    QCheckBox* timer_box() const { return timer_; }
    ArrowField* seconds_field() const { return seconds_; }
    PositionGroup* x_group() const { return x_; }
    PositionGroup* y_group() const { return y_; }
    QLineEdit* width_edit() const { return width_; }
    QLineEdit* height_edit() const { return height_; }
    QCheckBox* fullscreen_box() const { return fullscreen_; }
    QPushButton* default_size_button() const { return default_size_; }

protected:
    bool Commit() override;

private:
    // The two groups of controls (how the media plays; where and how large) and their signals.
    QGroupBox* BuildPlayControl();
    QGroupBox* BuildPlace();
    void ConnectControls();

    void FillControls();
    // Reads and checks every field into the copy; false after reporting the first refused one.
    bool ReadControls();
    // Shows the rules' choices and enabled controls.
    void ShowRules();
    void DefaultSize();

    CPlayWaitParam param_;
    Size flash_frame_;
    PlaySettingsRules rules_;
    QRadioButton* play_[3];
    QRadioButton* repeat_[2];
    ArrowField* count_;
    QCheckBox* timer_;
    ArrowField* seconds_;
    PositionGroup* x_;
    PositionGroup* y_;
    QLineEdit* width_;
    QLineEdit* height_;
    QCheckBox* fullscreen_;
    QPushButton* default_size_;
};

}  // namespace skenvara
