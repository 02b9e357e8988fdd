#pragma once
// The small window that a Make run shows while its file steps run on the user-interface thread: a status
// line and a bar that advances by one fifth per finished file. It repaints at once on every change, since
// no event loop runs between the steps.
#include <QDialog>

#include "make/saver/scr_maker.h"

class QLabel;
class QProgressBar;

namespace skenvara {

class CMakeProgressDlg : public QDialog, public MakeProgress {
    Q_OBJECT
public:
    explicit CMakeProgressDlg(QWidget* parent = nullptr);

    void SetStatus(std::string_view text) override;
    void Step() override;
    void Close() override;

    QLabel* status_line() const { return status_; }
    QProgressBar* bar() const { return bar_; }

private:
    QLabel* status_;
    QProgressBar* bar_;
};

}  // namespace skenvara
