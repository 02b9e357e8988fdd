#pragma once
// The notice for users whose Internet screen savers were made with older versions: a link to the help page
// that explains what to do, and a box that stops the notice from being shown again.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace skenvara {

class BuilderServices;

class CUpgradeWarningDlg : public QDialog {
    Q_OBJECT
public:
    // `do_not_show` is the box's state when the dialog opens.
    // The instructions page opens through `services`.
    CUpgradeWarningDlg(BuilderServices& services, int do_not_show, QWidget* parent = nullptr);

    // OK takes the box into the flag; closing the window leaves the flag as it was.
    void accept() override;
    int do_not_show() const { return do_not_show_; }

    QCheckBox* do_not_show_box() const { return box_; }
    QPushButton* instructions_button() const { return instructions_; }

private:
    int do_not_show_;
    QCheckBox* box_;
    QPushButton* instructions_;
};

}  // namespace skenvara
