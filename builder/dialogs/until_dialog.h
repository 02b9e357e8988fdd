/*
 * Declares the Until dialog with accessors to its count field, its edit, its Infinite box and the
 * edited parameters.
 */
#pragma once
// The Until command's dialog: the repeat count (1 to 999999; the arrows reach 5000) or infinite.
#include "builder/dialogs/command_dialog.h"
#include "engine/until_param.h"

class QCheckBox;
class QLineEdit;

namespace skenvara {

class CArrowField;

class CUntilDlg : public CCommandDialog {
    Q_OBJECT
public:
    // Largest count a typed entry may hold, checked in Commit.
    static constexpr int kMaxCount = 999999;
    // Upper end of the arrow field's stepping range.
    static constexpr int kMaxArrowCount = 5000;

    CUntilDlg(const CUntilParam& param, const CCommand& owner, QWidget* parent = nullptr);
    // The edited copy, which reflects the dialog once Commit has succeeded.
    const CUntilParam& param() const { return param_; }

    CArrowField* countField() const { return count_; }
    QLineEdit* countEdit() const;
    QCheckBox* infiniteBox() const { return infinite_; }

protected:
    bool Commit() override;

private:
    void ApplyInfiniteRule();

    CUntilParam param_;
    CArrowField* count_;
    QCheckBox* infinite_;
};

}  // namespace skenvara
