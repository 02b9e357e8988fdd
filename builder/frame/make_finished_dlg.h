#pragma once
// "Make process finished": names the folder that holds the made files and offers to open it.
#include <QDialog>

class QLabel;
class QPushButton;

namespace skenvara {

class CMakeFinishedDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMakeFinishedDlg(const QString& folder, QWidget* parent = nullptr);

    QLabel* folder_text() const { return folder_text_; }
    QPushButton* go_button() const { return go_; }

private:
    QString folder_;
    QLabel* folder_text_;
    QPushButton* go_;
};

}  // namespace skenvara
