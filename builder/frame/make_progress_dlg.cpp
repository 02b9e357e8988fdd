#include "builder/frame/make_progress_dlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace skenvara {

namespace {
// Five file steps fill the bar.
constexpr int kStep = 100 / 5;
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
    layout->addWidget(bar_);
    layout->addWidget(status_);
}

void CMakeProgressDlg::SetStatus(std::string_view text) {
    status_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    status_->repaint();
}

void CMakeProgressDlg::Step() {
    bar_->setValue(std::min(100, bar_->value() + kStep));
    bar_->repaint();
}

void CMakeProgressDlg::Close() {
    hide();
}

}  // namespace skenvara
