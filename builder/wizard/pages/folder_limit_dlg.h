#pragma once
// Add Folder's question when a folder holds more images than the limit of the Options dialog.
#include <QDialog>

class QLabel;
class QPushButton;

namespace skenvara {

class CFolderLimitDlg : public QDialog {
    Q_OBJECT
public:
    // Results: keep the first `limit` images, load none, load them all.
    enum Result { kKeepFirst = 1, kLoadNone = 2, kLoadAll = 5 };

    CFolderLimitDlg(int limit, int count, QWidget* parent = nullptr);

    QLabel* first_text() const { return first_; }
    QLabel* total_text() const { return total_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    QPushButton* load_all_button() const { return load_all_; }

    // Escape and the close box load nothing, as Cancel does.
    void reject() override { done(kLoadNone); }

private:
    QLabel* first_;
    QLabel* total_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* load_all_;
};

}  // namespace skenvara
