#pragma once
// The Url command's dialog: the address opened on exit, the key that opens it, and whether URL
// monitoring is off.
#include "builder/dialogs/common/command_dialog.h"
#include "engine/commands/simple_commands.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace skenvara {

class CUrlCommandDlg : public CommandDialog {
    Q_OBJECT
public:
    explicit CUrlCommandDlg(const CUrl& url, QWidget* parent = nullptr);
    const CUrl& url() const { return url_; }

    QLineEdit* url_field() const { return address_; }
    // The radio of key value `key` (0 Enter, 1 F12, 2 Space, 3 any of them).
    QRadioButton* keyRadio(int key) const;
    QCheckBox* monitoring_off_box() const { return off_; }

protected:
    bool Commit() override;

private:
    void ReadControls();
    void FillControls();
    void ApplyMonitoringRule();

    CUrl url_;
    QLineEdit* address_;
    QButtonGroup* keys_;
    QCheckBox* off_;
};

}  // namespace skenvara
