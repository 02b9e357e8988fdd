#pragma once
// What a one-command presentation screen saver needs: the Flash file or the web address it shows, and
// the name of the project and screen saver made from it.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace skenvara {

class BuilderSettings;

enum PresentationMode : int { kPresentationFlash = 0, kPresentationHtml = 1 };

class CPresentationDataDlg : public QDialog {
    Q_OBJECT
public:
    // The folders it starts in are the ones `settings` keep.
    CPresentationDataDlg(BuilderSettings& settings, int mode, QWidget* parent = nullptr);

    // The Flash file's path or the web address.
    const std::string& data() const { return data_; }
    const std::string& name() const { return name_; }
    // Where the project of the chosen name goes: the documents folder the builder last used.
    std::string ProjectPath() const;

    QLabel* data_label() const { return label_; }
    QLineEdit* data_edit() const { return data_edit_; }
    QPushButton* browse_button() const { return browse_; }
    QLineEdit* name_edit() const { return name_edit_; }
    QPushButton* make_button() const { return make_; }
    QPushButton* cancel_button() const { return cancel_; }

    void accept() override;

private:
    void Browse();

    BuilderSettings& settings_;
    int mode_;
    std::string data_;
    std::string name_;
    QLabel* label_;
    QLineEdit* data_edit_;
    QPushButton* browse_;
    QLineEdit* name_edit_;
    QPushButton* make_;
    QPushButton* cancel_;
};

}  // namespace skenvara
