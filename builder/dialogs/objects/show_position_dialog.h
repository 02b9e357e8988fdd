#pragma once
// Where and how Show draws its object: the start position of each axis, the transition effect and its
// pause, restoring the background on Hide, and for a text the letter-by-letter drawing and its speed.
// Tile and Stretch fill the screen, so they take no position and restore nothing.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/records/display_param.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace skenvara {

class ArrowField;
class PositionGroup;

class CShowPositionDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = 5000;
    static constexpr int kMinEffectSpeed = 100, kMaxEffectSpeed = 1000;
    static constexpr int kMaxLetterSpeed = 2000, kLetterSpeedStep = 10;

    CShowPositionDlg(const CDisplayParam& display, const CCommand& owner, bool is_text,
                     QWidget* parent = nullptr);
    const CDisplayParam& display() const { return display_; }

    PositionGroup* x_group() const { return x_; }
    PositionGroup* y_group() const { return y_; }
    QComboBox* effect_list() const { return effect_; }
    ArrowField* letter_speed_field() const { return letter_speed_; }
    QCheckBox* letter_box() const { return letter_; }
    QCheckBox* restore_box() const { return restore_; }

protected:
    bool Commit() override;

private:
    void ReadControls();
    void FillControls();
    void OnEffectChanged();
    void SetPlacementEnabled(bool on);
    void ApplyLetterRule();

    CDisplayParam display_;
    bool is_text_;
    PositionGroup* x_;
    PositionGroup* y_;
    QComboBox* effect_;
    QSlider* speed_slider_;
    QLabel* speed_value_;
    QLabel* letter_label_;
    ArrowField* letter_speed_;
    QCheckBox* letter_;
    QCheckBox* restore_;
};

}  // namespace skenvara
