#pragma once
// The Comment command's dialog: its text, without a length limit.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/commands/simple_commands.h"

class QLineEdit;

namespace skenvara {

class CCommentDlg : public CommandDialog {
    Q_OBJECT
public:
    explicit CCommentDlg(const CComment& comment, QWidget* parent = nullptr);
    const CComment& comment() const { return comment_; }
    QLineEdit* text_field() const { return text_; }

protected:
    bool Commit() override;

private:
    CComment comment_;
    QLineEdit* text_;
};

}  // namespace skenvara
