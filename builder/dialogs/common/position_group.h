#pragma once
// A position picker: one radio per position mode and the coordinate field, which is enabled only while
// "Absolute" is chosen. The Line position dialog offers Random and Absolute; the object dialogs all six.
#include <QGroupBox>
#include <QString>
#include <utility>
#include <vector>

#include "engine/records/display_param.h"

class QButtonGroup;
class QLineEdit;
class QRadioButton;

namespace skenvara {

struct PositionChoice {
    int32_t mode;
    QString text;
};

// The six modes in radio order with their labels ("Left"/"Top", "Center" or "Centered", ...).
std::vector<PositionChoice> AllPositionChoices(bool horizontal, bool centred_word = false);

class PositionGroup : public QGroupBox {
    Q_OBJECT
public:
    PositionGroup(const QString& title, const std::vector<PositionChoice>& choices,
                  QWidget* parent = nullptr);

    // Chooses the radio of `mode` (none when the group does not offer it) and applies the field rule.
    void SetMode(int32_t mode);
    // The mode of the chosen radio, or -1 when none is chosen.
    int32_t Mode() const;
    QRadioButton* radio(int32_t mode) const;
    QLineEdit* field() const { return field_; }
    // Whether the user clicked a radio or edited the field since SetMode.
    bool touched() const { return touched_; }

private:
    void ApplyFieldRule();

    QButtonGroup* buttons_;
    QLineEdit* field_;
    bool touched_ = false;
};

}  // namespace skenvara
