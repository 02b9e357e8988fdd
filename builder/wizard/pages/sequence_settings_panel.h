#pragma once
// The settings controls of a wizard sequence, shared by step 3's pages and the insert dialogs: one panel
// for images and texts (show or move, effect, positions, wait, hide) and one for media (wait, repeat,
// position). A panel fills its controls from a sequence, reads them back into one and says when the user
// changed something; it never keeps a sequence itself.
#include <QWidget>

#include "builder/wizard/pages/wizard_page.h"
#include "builder/wizard/wizard_sequence.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace skenvara {

class ArrowField;
class PositionGroup;

class SequenceSettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinPause = 100, kMaxPause = 1000;
    static constexpr int kPositionLimit = 5000;

    // `kind` is kSequenceImage or kSequenceText: it names the object in the texts and picks the URL box.
    // The insert dialogs' texts carry mnemonics that the pages' do not.
    SequenceSettingsPanel(SequenceKind kind, bool insert_wording, QWidget* parent = nullptr);

    void Fill(const CWizardSequence& sequence);
    // The image and text settings into `sequence`; a field that holds no valid number leaves its value.
    void Read(CWizardSequence& sequence) const;
    // The read-only URL of the current object, after a fixed "http://".
    void SetUrl(const std::string& url);

signals:
    void changed();

private:
    // The constructor's parts, by group of controls: show or move, clear, wait and hide; the effect and
    // its pause; the position frames; the grid with the address; the controls' signals.
    void BuildSequenceControls(bool text, bool insert_wording);
    void BuildEffects();
    void BuildPositions();
    void LayOut(bool text);
    void ConnectControls();

    void SetMoveMode(bool move);
    void ApplyEffectRule();
    void ApplyWaitRule();
    void UserChanged();
    // Calls `f` with each position group and the sequence's mode and value members that it edits.
    template <class F>
    void ForEachGroup(F f) const {
        using S = CWizardSequence;
        f(show_x_, &S::ShowXMode, &S::ShowX);
        f(show_y_, &S::ShowYMode, &S::ShowY);
        f(start_x_, &S::StartXMode, &S::StartX);
        f(start_y_, &S::StartYMode, &S::StartY);
        f(end_x_, &S::EndXMode, &S::EndX);
        f(end_y_, &S::EndYMode, &S::EndY);
    }

    QRadioButton* show_;
    QRadioButton* move_;
    QCheckBox* clear_;
    QCheckBox* wait_;
    ArrowField* seconds_;
    QLabel* seconds_label_;
    QCheckBox* hide_;
    QGroupBox* effects_;
    QComboBox* effect_;
    QSlider* pause_;
    QLabel* max_label_;
    QLabel* pause_label_;
    QLabel* pause_value_;
    QGroupBox* frame_x_;
    QGroupBox* frame_y_;
    QGroupBox* frame_end_x_;
    QGroupBox* frame_end_y_;
    PositionGroup* show_x_;
    PositionGroup* show_y_;
    PositionGroup* start_x_;
    PositionGroup* start_y_;
    PositionGroup* end_x_;
    PositionGroup* end_y_;
    QLineEdit* url_;
    bool filling_ = false;
};

class MediaSettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPlayCount = 999999;
    static constexpr int kPositionMode = 5, kCentredMode = 1;

    MediaSettingsPanel(bool insert_wording, QWidget* parent = nullptr);

    void Fill(const CWizardSequence& sequence);
    // The media settings into `sequence`; a field that holds no valid number leaves its value.
    void Read(CWizardSequence& sequence) const;
    void SetUrl(const std::string& url);
    // The position controls by the media kind: Flash all (the edits by their radios), video the edits
    // alone (its position is always absolute), the sounds none. MIDI leaves them as they are when
    // `midi_keeps`, else disables them.
    void EnableForMediaKind(int media_kind, bool midi_keeps);

signals:
    void changed();

private:
    void ApplyRadioRule();
    void ApplyWaitRule();
    void UserChanged();

    QCheckBox* clear_;
    QCheckBox* wait_;
    ArrowField* repeat_;
    QLabel* repeat_label_;
    QGroupBox* x_frame_;
    QGroupBox* y_frame_;
    QRadioButton* x_absolute_;
    QRadioButton* x_centred_;
    QRadioButton* y_absolute_;
    QRadioButton* y_centred_;
    QLineEdit* x_;
    QLineEdit* y_;
    QLineEdit* url_;
    bool filling_ = false;
};

}  // namespace skenvara
