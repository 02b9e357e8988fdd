/*
 * Builds a group box of position-mode radio buttons with one coordinate field that is enabled only
 * while Absolute is chosen. Each button's id is its mode, so Mode() reads the checked id directly.
 * touched_ records whether the user, rather than SetMode, changed anything.
 */
#include "builder/dialogs/common/position_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace skenvara {

std::vector<PositionChoice> AllPositionChoices(bool horizontal, bool centred_word) {
    const QString centre = centred_word ? "Centered" : "Center";
    // The order here is the order of the radio rows; centred_word only swaps "Center" for
    // "Centered".
    return {{kPosLeftTop, horizontal ? "Left" : "Top"},         {kPosCentre, centre},
            {kPosRightBottom, horizontal ? "Right" : "Bottom"}, {kPosRandom, "Random"},
            {kPosRandomPreserve, "Random (Preserve)"},          {kPosAbsolute, "Absolute"}};
}

PositionGroup::PositionGroup(const QString& title, const std::vector<PositionChoice>& choices,
                             QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), field_(new QLineEdit(this)) {
    auto* grid = new QGridLayout(this);
    int row = 0, field_row = 0;
    for (const PositionChoice& c : choices) {
        auto* radio = new QRadioButton(c.text, this);
        buttons_->addButton(radio, c.mode);
        // The coordinate belongs to "Absolute", wherever the group lists it.
        if (c.mode == kPosAbsolute) field_row = row;
        grid->addWidget(radio, row++, 0);
    }
    // Without an Absolute choice, the field sits beside row 0.
    grid->addWidget(field_, field_row, 1);
    connect(buttons_, &QButtonGroup::idClicked, this, [this] {
        touched_ = true;
        ApplyFieldRule();
    });
    connect(field_, &QLineEdit::textEdited, this, [this] { touched_ = true; });
    ApplyFieldRule();
}

void PositionGroup::SetMode(int32_t mode) {
    if (QAbstractButton* b = buttons_->button(mode)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = buttons_->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // dropped briefly; an unknown mode thus leaves no button checked.
        buttons_->setExclusive(false);
        checked->setChecked(false);
        buttons_->setExclusive(true);
    }
    touched_ = false;
    ApplyFieldRule();
}

// Returns -1 when no button is checked.
int32_t PositionGroup::Mode() const {
    return buttons_->checkedId();
}

QRadioButton* PositionGroup::radio(int32_t mode) const {
    return static_cast<QRadioButton*>(buttons_->button(mode));
}

void PositionGroup::ApplyFieldRule() {
    field_->setEnabled(Mode() == kPosAbsolute);
}

}  // namespace skenvara
