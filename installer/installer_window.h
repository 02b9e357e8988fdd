#pragma once
// The installer's window: what it installs, Install, Remove and Close, and the result of the last action.
#include <QDialog>

class QLabel;
class QPushButton;

namespace skenvara {

class InstallerWindow : public QDialog {
    Q_OBJECT
public:
    // `notice`: what the screen saver needs from this system beyond what the installer carries, shown
    // under the introduction ("" for nothing).
    explicit InstallerWindow(std::string own_path, const std::string& notice = {}, QWidget* parent = nullptr);

    QPushButton* install_button() const { return install_; }
    QPushButton* remove_button() const { return remove_; }
    QLabel* result_label() const { return result_; }

private:
    void Run(bool install);

    std::string own_path_;
    QPushButton* install_;
    QPushButton* remove_;
    QLabel* result_;
};

}  // namespace skenvara
