/*
 * Shows a progress dialog while a WizardLoader reads files on its own thread. RunWizardLoad starts
 * the loader with two callbacks that post work to a receiver object on the window thread. Each
 * file goes to take and then steps the bar, and the end of the load sets the dialog's done flag.
 * The dialog's timer then accepts the dialog, or Cancel asks the loader to stop and rejects it. In
 * both cases the loader is joined, and any calls still queued are delivered before the function
 * returns.
 */
#include "builder/wizard/pages/loading_dlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <memory>

#include "builder/controls/builder_string.h"
#include "builder/controls/progress_bars.h"
#include "builder/wizard/pages/wizard_step_dialog.h"
#include "resources/string_ids.h"

namespace skenvara {

CLoadingDlg::CLoadingDlg(QWidget* parent)
    : QDialog(parent),
      progress_(WithControlId(new CProgressCtrlEx(this), 1324)),
      cancel_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardCancelButton), this), 2)) {
    setWindowTitle(BuilderString(strings::builder::kLoadingImagesCaption));
    progress_->setMinimumSize(280, 20);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &CLoadingDlg::reject);
}

void CLoadingDlg::SetMedia(bool media) {
    setWindowTitle(BuilderString(media ? strings::builder::kLoadingMediaCaption
                                       : strings::builder::kLoadingImagesCaption));
}

void CLoadingDlg::SetCount(int count) {
    // With 4 files the bar runs from 0 to 4, and each StepIt moves it one quarter.
    progress_->SetRange(0, count);
    progress_->SetStep(1);
    progress_->SetPos(0);
}

void CLoadingDlg::StepIt() {
    progress_->StepIt();
}

void CLoadingDlg::reject() {
    // The signal goes out before the dialog closes, so the handler in RunWizardLoad cancels the
    // loader before exec returns.
    emit cancelRequested();
    QDialog::reject();
}

void CLoadingDlg::showEvent(QShowEvent* event) {
    // The timer starts only on the first show, because timer_ is nonzero after that.
    if (timer_ == 0) timer_ = startTimer(kTimerMs);
    QDialog::showEvent(event);
}

void CLoadingDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return QDialog::timerEvent(event);
    // The done flag is acted on only at a timer tick while the dialog is visible. A SetLoadDone
    // that arrives before the dialog shows therefore waits for the first tick after it appears.
    if (load_done_ && isVisible()) accept();
}

bool RunWizardLoad(QWidget* page, WizardLoader& loader, std::vector<std::string> paths, WizardLoadJob job,
                   const std::function<void(WizardLoadedFile)>& take) {
    CLoadingDlg dialog(page);
    // Window modality blocks only the page's window, not the whole application.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.SetMedia(job == WizardLoadJob::Media);
    dialog.SetCount(static_cast<int>(paths.size()));
    QObject::connect(&dialog, &CLoadingDlg::cancelRequested, &dialog, [&loader] { loader.Cancel(); });

    // The loader's calls are queued on `receiver`, which lives on this thread: they run in the order they
    // were posted, and those still waiting when the dialog closes are delivered below, before it goes.
    QObject receiver;
    loader.Start(
        std::move(paths), job,
        [&receiver, &dialog, &take](WizardLoadedFile file) {
            // The file is held in a shared pointer, so the queued lambda copies a pointer rather
            // than the file.
            auto held = std::make_shared<WizardLoadedFile>(std::move(file));
            QMetaObject::invokeMethod(
                &receiver,
                [held, &dialog, &take] {
                    // On the window thread, each file reaches take and then steps the bar, in the
                    // order the loader posted them.
                    take(std::move(*held));
                    dialog.StepIt();
                },
                Qt::QueuedConnection);
        },
        [&receiver, &dialog] {
            QMetaObject::invokeMethod(
                &receiver, [&dialog] { dialog.SetLoadDone(); }, Qt::QueuedConnection);
        });
    dialog.exec();
    // Join follows exec, so the loader's thread has ended before receiver, dialog and take, which
    // its callbacks refer to, go out of scope.
    loader.Join();
    // Delivers the MetaCall events still queued for receiver now, so files read before a cancel
    // still reach take.
    QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
    // Returns false only when the loader records a cancel.
    return !loader.cancelled();
}

}  // namespace skenvara
