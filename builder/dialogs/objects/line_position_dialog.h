#pragma once
// The Line command's position dialog: each of start x, start y, end x and end y is Random or an
// Absolute coordinate in -5000..5000.
#include <array>

#include "builder/dialogs/common/command_dialog.h"
#include "engine/records/display_param.h"

namespace skenvara {

class PositionGroup;

class CLinePositionDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = 5000;
    enum Axis { kStartX, kStartY, kEndX, kEndY };

    CLinePositionDlg(const CDisplayParam& display, const CCommand& owner, QWidget* parent = nullptr);
    const CDisplayParam& display() const { return display_; }
    PositionGroup* group(Axis axis) const { return groups_[axis]; }

protected:
    bool Commit() override;

private:
    CDisplayParam display_;
    std::array<PositionGroup*, 4> groups_{};
};

}  // namespace skenvara
