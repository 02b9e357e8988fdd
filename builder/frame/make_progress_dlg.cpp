#include "builder/frame/make_progress_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <thread>

#include "builder/controls/queued_call.h"

namespace skenvara {

namespace {

// Five file steps fill the bar.
constexpr int kStep = 100 / 5;

// The steps' side of the window: each report is queued to the window's thread.
class QueuedProgress : public MakeProgress {
public:
    explicit QueuedProgress(CMakeProgressDlg* window) : window_(window) {}
    void SetStatus(std::string_view text) override {
        PostTo(window_, [status = std::string(text)](CMakeProgressDlg* w) { w->SetStatus(status); });
    }
    void Step() override {
        PostTo(window_, [](CMakeProgressDlg* w) { w->Step(); });
    }
    void Close() override {
        PostTo(window_, [](CMakeProgressDlg* w) { w->Close(); });
    }
    bool cancelled() const override { return window_->cancelled(); }

private:
    CMakeProgressDlg* window_;
};

}  // namespace

CMakeProgressDlg::CMakeProgressDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("makeProgressDialog"));
    setWindowTitle(tr("Making data files. Please wait..."));
    auto* layout = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("control1346"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("control1347"));
    status_->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    // Only steps that run on their own thread can be stopped.
    cancel_->setVisible(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMakeProgressDlg::reject);
    layout->addWidget(bar_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
}

bool CMakeProgressDlg::RunSteps(const std::function<bool(MakeProgress&)>& steps) {
    cancelled_ = false;
    running_ = true;
    cancel_->setVisible(true);
    cancel_->setEnabled(true);
    setWindowModality(Qt::ApplicationModal);
    show();
    QueuedProgress progress(this);
    QEventLoop loop;
    bool made = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            made = steps(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // What the steps queued before they ended reaches the window before the caller goes on.
    QCoreApplication::sendPostedEvents(this);
    running_ = false;
    cancel_->setVisible(false);
    if (failure) std::rethrow_exception(failure);
    return made && !cancelled();
}

void CMakeProgressDlg::SetStatus(std::string_view text) {
    status_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    Shown();
}

void CMakeProgressDlg::Step() {
    bar_->setValue(std::min(100, bar_->value() + kStep));
    Shown();
}

void CMakeProgressDlg::Close() {
    hide();
}

void CMakeProgressDlg::reject() {
    if (!running_) return QDialog::reject();
    cancelled_ = true;
    cancel_->setEnabled(false);
}

// Steps run on this thread leave no event loop running between them: the window paints here.
void CMakeProgressDlg::Shown() {
    if (!running_ && isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace skenvara
