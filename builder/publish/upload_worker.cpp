/*
 * Runs one FTP upload on a worker thread and passes everything it reports to the upload dialog as
 * calls queued on the dialog's thread. A local host turns each status line, note and progress
 * change into such a call. UploadWorker reads the upload list, settings, abort event and timeouts
 * from the dialog. After the upload ends normally, or after a caught std::exception, it sets the
 * finished and abort events and tells the dialog the worker has ended.
 */
#include "builder/publish/upload_worker.h"

#include <QMetaObject>
#include <QString>
#include <exception>

#include "builder/controls/queued_call.h"
#include "builder/publish/ftp_note_text.h"
#include "builder/publish/ftp_upload_dlg.h"

namespace skenvara {
namespace {

// Hands what the upload shows to the dialog's thread.
class QueuedHost : public FtpUploadHost {
public:
    explicit QueuedHost(CFtpUploadDlg* dialog) : dialog_(dialog) {}
    void AppendStatus(const std::string& text) override {
        Post([text](CFtpUploadDlg* d) { d->AppendStatus(QString::fromStdString(text)); });
    }
    // A note is turned into text and then takes the same queued path as a status line.
    void ShowNote(const FtpNote& note) override { AppendStatus(FtpNoteText(note)); }
    void SetFileProgress(int percent, const std::string& name) override {
        // Large files report every block: only a changed percentage or name is worth a repaint.
        if (percent == last_percent_ && name == last_name_) return;
        last_percent_ = percent;
        last_name_ = name;
        Post(
            [percent, name](CFtpUploadDlg* d) { d->SetFileProgress(percent, QString::fromStdString(name)); });
    }
    void SetTotalProgress(int percent) override {
        Post([percent](CFtpUploadDlg* d) { d->SetTotalProgress(percent); });
    }

private:
    template <typename F>
    void Post(F call) {
        PostTo(dialog_, call);
    }
    CFtpUploadDlg* dialog_;
    int last_percent_ = -1;
    std::string last_name_;
};

}  // namespace

void UploadWorker(CFtpUploadDlg* dialog) {
    try {
        QueuedHost host(dialog);
        RunFtpUpload(dialog->upload_list(), dialog->upload_settings(), &host, dialog->abort_event(),
                     dialog->timeouts());
    } catch (const std::exception& e) {
        // The exception's message becomes a status line, queued like the host's calls rather than
        // written from this thread.
        const QString why = QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(
            dialog, [dialog, why] { dialog->AppendStatus(why); }, Qt::QueuedConnection);
    }
    // These steps run after a normal end and after a caught std::exception alike, so the dialog
    // gets its controls back in both cases.
    dialog->finished_event().Set();
    dialog->abort_event().Set();
    dialog->WorkerEnded();
}

}  // namespace skenvara
