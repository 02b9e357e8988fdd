#pragma once
// The frame of every command dialog: the content the dialog adds, OK and Cancel, and optionally the
// "Co&mment..." button that edits the label of the dialog's copy. OK runs the dialog's Commit(), which
// reads and checks its controls; a refusal keeps the dialog open on the offending field.
#include <QDialog>

#include "engine/model/command.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace skenvara {

class CommandDialog : public QDialog {
    Q_OBJECT
public:
    CommandDialog(const CCommand& owner, QWidget* parent);

    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    // Null in dialogs without one.
    QPushButton* comment_button() const { return comment_; }
    const CCommand& owner() const { return owner_; }

    // OK: Commit(), and close with Accepted only when it succeeds.
    void accept() override;

protected:
    // The first time the dialog shows, the focus goes to the first control that takes it, not to OK, so
    // typing straight after opening lands in the first field and Space does not accept the dialog.
    void showEvent(QShowEvent* event) override;
    // Where the dialog puts its controls, above the buttons.
    QVBoxLayout* content() const { return content_; }
    // Adds "Co&mment..." editing `label`; after an OK there the caption shows the new label and, when
    // `restore_default`, OK is the default button again.
    void AddCommentButton(CCommandLabel* label, bool restore_default = true);
    // Sets the caption from the owning command and `suffix`, and widens the dialog to show it whole.
    void SetCaption(const std::string& suffix);
    // Reads the controls into the dialog's copy; false after reporting the field that is refused.
    virtual bool Commit() = 0;
    // Reads an integer field validated to lo..hi into `out`; false after reporting the refusal.
    static bool ReadInteger(QLineEdit* field, int lo, int hi, int32_t& out);

private:
    void EditComment();
    void FocusFirstControl();

    const CCommand& owner_;
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* comment_ = nullptr;
    CCommandLabel* label_ = nullptr;
    bool restore_default_ = true;
    bool shown_ = false;
};

}  // namespace skenvara
