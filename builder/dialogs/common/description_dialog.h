#pragma once
// The description dialog: edits a copy of a command's label (at most 50 characters).
#include "builder/dialogs/common/command_dialog.h"

class QLineEdit;

namespace skenvara {

class CDescriptionDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 50;

    CDescriptionDlg(const CCommandLabel& label, const CCommand& owner, QWidget* parent = nullptr);
    const CCommandLabel& label() const { return label_; }
    QLineEdit* text_field() const { return text_; }

protected:
    bool Commit() override;

private:
    CCommandLabel label_;
    QLineEdit* text_;
};

}  // namespace skenvara
