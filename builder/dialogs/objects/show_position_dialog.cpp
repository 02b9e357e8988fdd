/*
 * Edits a copy of a CDisplayParam for Show or Move. The constructor copies the record, builds the
 * position groups, the effect list, the speed slider and the letter controls, and then
 * FillControls writes the copy into them. ReadControls goes the other way, and OnEffectChanged
 * runs both around its own changes to the copy, so the controls show the forced values. Commit
 * validates the Absolute coordinates and the letter speed before ReadControls, then puts the
 * validated numbers back over what ReadControls read. SetPlacementEnabled always ends with
 * ApplyLetterRule, so the letter speed field follows the letter box's new state.
 */
#include "builder/dialogs/objects/show_position_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <climits>

#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/effect_list.h"
#include "builder/dialogs/common/field_values.h"
#include "builder/dialogs/common/position_group.h"

namespace skenvara {
namespace {

// Effect indexes 1 and 2 are the ones taken as filling the screen; every other index keeps
// placement.
bool FillsScreen(int effect) {
    return effect == 1 || effect == 2;
}

}  // namespace

CShowPositionDlg::CShowPositionDlg(const CDisplayParam& display, const CCommand& owner, bool is_text,
                                   QWidget* parent)
    : CommandDialog(owner, parent),
      is_text_(is_text),
      x_(new PositionGroup(tr("Position - X Coordinate"), AllPositionChoices(true), this)),
      y_(new PositionGroup(tr("Position - Y Coordinate"), AllPositionChoices(false), this)),
      effect_(new QComboBox(this)),
      speed_slider_(new QSlider(Qt::Horizontal, this)),
      speed_value_(new QLabel(this)),
      letter_label_(new QLabel(tr("&Speed"), this)),
      letter_speed_(new ArrowField(this)),
      letter_(new QCheckBox(tr("&Letter By Letter"), this)),
      restore_(new QCheckBox(tr("R&estore after hide"), this)) {
    // Copied before any control is filled, since FillEffectList, the Show rule below and
    // FillControls all read display_.
    display_.CopyFrom(display);
    auto* positions = new QHBoxLayout;
    positions->addWidget(x_);
    positions->addWidget(y_);
    content()->addLayout(positions);
    auto* effects = new QGroupBox(tr("Effects"), this);
    auto* effects_grid = new QGridLayout(effects);
    effects_grid->addWidget(effect_, 0, 0, 1, 4);
    effects_grid->addWidget(new QLabel(tr("Min"), effects), 1, 0);
    effects_grid->addWidget(speed_slider_, 1, 1);
    effects_grid->addWidget(new QLabel(tr("Max"), effects), 1, 2);
    effects_grid->addWidget(new QLabel(tr("Pause"), effects), 2, 0);
    effects_grid->addWidget(speed_value_, 2, 1);
    content()->addWidget(effects);
    auto* letters = new QGridLayout;
    letter_label_->setBuddy(letter_speed_->edit());
    letters->addWidget(letter_, 0, 0, 1, 2);
    letters->addWidget(letter_label_, 1, 0);
    letters->addWidget(letter_speed_, 1, 1);
    letters->addWidget(restore_, 2, 0, 1, 2);
    content()->addLayout(letters);

    FillEffectList(effect_, display_.effect);
    // The range is set before FillControls, so a stored speed inside 100..1000 lands as it is.
    // QSlider clamps one outside it, while the label still shows the stored number.
    speed_slider_->setRange(kMinEffectSpeed, kMaxEffectSpeed);
    // Only a text is drawn letter by letter.
    for (QWidget* w : {static_cast<QWidget*>(letter_label_), static_cast<QWidget*>(letter_speed_),
                       static_cast<QWidget*>(letter_)})
        w->setVisible(is_text_);
    // Only a Show whose stored effect fills the screen opens with placement disabled and the three
    // flags cleared, before FillControls shows them unticked. A Move opens with everything enabled
    // whatever its effect.
    if (owner.GetType() == kCmdShow && FillsScreen(display_.effect)) {
        SetPlacementEnabled(false);
        display_.keep_background = display_.letter_by_letter = display_.restore_after_hide = 0;
    }
    SetCaption("Position");
    FillControls();
    // Run after FillControls so the speed field follows the restored letter box.
    ApplyLetterRule();

    connect(effect_, &QComboBox::activated, this, &CShowPositionDlg::OnEffectChanged);
    // On release the whole record is read back, so display_.effect_speed is updated and the label
    // shows that stored value.
    connect(speed_slider_, &QSlider::sliderReleased, this, [this] {
        ReadControls();
        speed_value_->setText(QString::number(display_.effect_speed));
    });
    // Keys and clicks on the groove move the slider without a release: the value follows all the same.
    connect(speed_slider_, &QSlider::valueChanged, this, [this](int v) {
        // While dragging, the label waits for the release handler.
        if (!speed_slider_->isSliderDown()) speed_value_->setText(QString::number(v));
    });
    connect(letter_, &QCheckBox::clicked, this, &CShowPositionDlg::ApplyLetterRule);
    // An arrow step reads the field loosely, taking unreadable text as 0, then moves by 10 and
    // clamps to 0..2000. For example, 1995 stepped up gives 2000, and "abc" stepped down gives 0.
    connect(letter_speed_, &ArrowField::stepped, this, [this](bool up) {
        const FieldResult<int> v =
            ReadIntegerField(letter_speed_->edit()->text().toStdString(), INT_MIN, INT_MAX);
        const int now = v.ok() ? *v.value : 0;
        const int next = std::clamp(now + (up ? kLetterSpeedStep : -kLetterSpeedStep), 0, kMaxLetterSpeed);
        letter_speed_->edit()->setText(QString::number(next));
    });
}

void CShowPositionDlg::ReadControls() {
    // A negative Mode means no radio is chosen; the stored mode is then kept.
    display_.start_x_mode = x_->Mode() >= 0 ? x_->Mode() : display_.start_x_mode;
    display_.start_y_mode = y_->Mode() >= 0 ? y_->Mode() : display_.start_y_mode;
    // Fields that do not parse leave the stored numbers as they were; nothing is reported here.
    const auto x = ReadIntegerField(x_->field()->text().toStdString(), INT_MIN, INT_MAX);
    const auto y = ReadIntegerField(y_->field()->text().toStdString(), INT_MIN, INT_MAX);
    const auto speed = ReadIntegerField(letter_speed_->edit()->text().toStdString(), INT_MIN, INT_MAX);
    if (x.ok()) display_.start_x = *x.value;
    if (y.ok()) display_.start_y = *y.value;
    if (speed.ok()) display_.letter_speed = *speed.value;
    display_.effect = effect_->currentIndex();
    display_.effect_speed = speed_slider_->value();
    display_.letter_by_letter = letter_->isChecked() ? 1 : 0;
    display_.restore_after_hide = restore_->isChecked() ? 1 : 0;
}

void CShowPositionDlg::FillControls() {
    x_->SetMode(display_.start_x_mode);
    y_->SetMode(display_.start_y_mode);
    x_->field()->setText(QString::number(display_.start_x));
    y_->field()->setText(QString::number(display_.start_y));
    // An effect outside the list's range falls back to index 0, so the combo always has a
    // selection.
    effect_->setCurrentIndex(display_.effect >= 0 && display_.effect < effect_->count() ? display_.effect
                                                                                        : 0);
    speed_slider_->setValue(display_.effect_speed);
    speed_value_->setText(QString::number(display_.effect_speed));
    letter_speed_->edit()->setText(QString::number(display_.letter_speed));
    letter_->setChecked(display_.letter_by_letter != 0);
    restore_->setChecked(display_.restore_after_hide != 0);
}

void CShowPositionDlg::SetPlacementEnabled(bool on) {
    // The groups hold the radios and fields: a disabled group keeps each field's own rule for later.
    for (QWidget* w : {static_cast<QWidget*>(x_), static_cast<QWidget*>(y_), static_cast<QWidget*>(letter_),
                       static_cast<QWidget*>(restore_)})
        w->setEnabled(on);
    // Re-applied because disabling the letter box must also disable the speed field and its label,
    // and enabling it restores them only if the box is ticked.
    ApplyLetterRule();
}

void CShowPositionDlg::ApplyLetterRule() {
    // A ticked box that placement has disabled still disables the speed field.
    const bool on = letter_->isEnabled() && letter_->isChecked();
    letter_label_->setEnabled(on);
    letter_speed_->setEnabled(on);
}

void CShowPositionDlg::OnEffectChanged() {
    // Read first so edits in the other controls survive the FillControls below.
    ReadControls();
    const bool fills = FillsScreen(display_.effect);
    // A screen-filling effect clears keep_background and both flags. Any other effect sets
    // keep_background and restore_after_hide to 1, so switching back re-ticks Restore while
    // letter-by-letter stays as read.
    if (fills) {
        display_.keep_background = display_.letter_by_letter = display_.restore_after_hide = 0;
    } else {
        display_.keep_background = display_.restore_after_hide = 1;
    }
    FillControls();
    // Enabling comes last: FillControls has already set the checkboxes, so the ApplyLetterRule
    // inside sees their new states.
    SetPlacementEnabled(!fills);
}

bool CShowPositionDlg::Commit() {
    // A coordinate counts only while its axis is Absolute; the letter speed only where it can be set.
    int32_t x = display_.start_x, y = display_.start_y, speed = display_.letter_speed;
    // An Absolute coordinate must lie in -5000..5000, and for a text the letter speed must lie in
    // 0..2000. A failing field returns false before display_ changes.
    if (x_->Mode() == kPosAbsolute && !ReadInteger(x_->field(), -kLimit, kLimit, x)) return false;
    if (y_->Mode() == kPosAbsolute && !ReadInteger(y_->field(), -kLimit, kLimit, y)) return false;
    if (is_text_ && !ReadInteger(letter_speed_->edit(), 0, kMaxLetterSpeed, speed)) return false;
    // ReadControls copies the raw field text even for a non-Absolute axis, so the lines after it
    // put the checked or stored values back. For example, with X in a non-Absolute mode and text
    // 9999, ReadControls stores 9999, then start_x gets its old value again.
    ReadControls();
    display_.start_x = x;
    display_.start_y = y;
    display_.letter_speed = speed;
    return true;
}

}  // namespace skenvara
