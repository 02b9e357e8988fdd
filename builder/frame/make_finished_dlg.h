#pragma once
// "Make process finished": names the folder that holds the made files and offers to open it.
#include <QDialog>

class QLabel;
class QPushButton;

namespace skenvara {

class BuilderServices;

class CMakeFinishedDlg : public QDialog {
    Q_OBJECT
public:
    // "Go to folder" hands `folder` to the desktop through `services`.
    CMakeFinishedDlg(BuilderServices& services, const QString& folder, QWidget* parent = nullptr);

    QLabel* folder_text() const { return folder_text_; }
    QPushButton* go_button() const { return go_; }

private:
    BuilderServices& services_;
    QString folder_;
    QLabel* folder_text_;
    QPushButton* go_;
};

}  // namespace skenvara
