#include "builder/dialogs/objects/line_position_dialog.h"

#include <QGridLayout>
#include <QLineEdit>

#include "builder/dialogs/common/position_axes.h"
#include "builder/dialogs/common/position_group.h"

namespace skenvara {

CLinePositionDlg::CLinePositionDlg(const CDisplayParam& display, const CCommand& owner, QWidget* parent)
    : CommandDialog(owner, parent) {
    display_.CopyFrom(display);
    auto* grid = new QGridLayout;
    const std::vector<PositionChoice> choices = {{kPosRandom, tr("Random")}, {kPosAbsolute, tr("Absolute")}};
    for (int i = 0; i < 4; ++i) {
        const PositionAxis& a = kPositionAxes[i];
        groups_[i] = new PositionGroup(tr(a.title), choices, this);
        groups_[i]->field()->setText(QString::number(display_.*a.value));
        // Every mode but Random shows as Absolute, the only other choice this dialog offers.
        groups_[i]->SetMode(display_.*a.mode == kPosRandom ? kPosRandom : kPosAbsolute);
        grid->addWidget(groups_[i], i / 2, i % 2);
    }
    content()->addLayout(grid);
    SetCaption("Position");
}

bool CLinePositionDlg::Commit() {
    std::array<int32_t, 4> values{};
    // Every field is checked, chosen or not, so that no coordinate out of range is ever stored.
    for (int i = 0; i < 4; ++i)
        if (!ReadInteger(groups_[i]->field(), -kLimit, kLimit, values[i])) return false;
    for (int i = 0; i < 4; ++i) {
        const PositionAxis& a = kPositionAxes[i];
        display_.*a.value = values[i];
        const int32_t old_mode = display_.*a.mode;
        // A Left, Center, Right or Random (Preserve) mode shows as Absolute here; it stays what it was
        // unless the user chose a radio or typed a coordinate in its group.
        const bool offered = old_mode == kPosRandom || old_mode == kPosAbsolute;
        if (offered || groups_[i]->touched()) display_.*a.mode = groups_[i]->Mode();
    }
    return true;
}

}  // namespace skenvara
