#pragma once
// The small window of a Make run: a status line, a bar that advances by one fifth per finished file, and
// Cancel. RunSteps runs the file steps on a thread of their own, so that the window paints and takes the
// Cancel click while they work; their progress reaches it as queued calls.
#include <QDialog>
#include <atomic>
#include <functional>

#include "make/saver/scr_maker.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace skenvara {

class CMakeProgressDlg : public QDialog, public MakeProgress {
    Q_OBJECT
public:
    explicit CMakeProgressDlg(QWidget* parent = nullptr);

    // Shows the window (application-modal: nothing else may change the scene meanwhile) and runs `steps`
    // on another thread with a progress that reports here, until they return; what they returned. The
    // steps' messages reach the user through the notifier, which shows them on this thread.
    bool RunSteps(const std::function<bool(MakeProgress&)>& steps);

    // Called on this window's thread. Without RunSteps (steps run on this thread) each change lets the
    // window paint before the next step.
    void SetStatus(std::string_view text) override;
    void Step() override;
    void Close() override;
    bool cancelled() const override { return cancelled_.load(); }

    QLabel* status_line() const { return status_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }

protected:
    // Escape and the close box cancel the running steps, as Cancel does.
    void reject() override;

private:
    void Shown();

    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    std::atomic<bool> cancelled_{false};
    bool running_ = false;
};

}  // namespace skenvara
