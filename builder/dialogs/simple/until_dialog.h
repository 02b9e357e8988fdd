/*
 * Declares the Until dialog with accessors to its count field, its edit, its Infinite box and the
 * edited parameters.
 */
#pragma once
// The Until command's dialog: the repeat count (1 to 999999; the arrows reach 5000) or infinite.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/records/until_param.h"

class QCheckBox;
class QLineEdit;

namespace skenvara {

class ArrowField;

class CUntilDlg : public CommandDialog {
    Q_OBJECT
public:
    // Largest count a typed entry may hold, checked in Commit.
    static constexpr int kMaxCount = 999999;
    // Upper end of the arrow field's stepping range.
    static constexpr int kMaxArrowCount = 5000;

    CUntilDlg(const CUntilParam& param, const CCommand& owner, QWidget* parent = nullptr);
    // The edited copy, which holds the dialog's values once Commit has succeeded.
    const CUntilParam& param() const { return param_; }

    ArrowField* count_field() const { return count_; }
    QLineEdit* count_edit() const;
    QCheckBox* infinite_box() const { return infinite_; }

protected:
    bool Commit() override;

private:
    void ApplyInfiniteRule();

    CUntilParam param_;
    ArrowField* count_;
    QCheckBox* infinite_;
};

}  // namespace skenvara
