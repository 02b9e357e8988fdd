#pragma once
// "FTP Upload": the server settings, the files of the last make, and the upload running on its own
// thread (UploadWorker) with a status box and two progress bars. Opened by Make on a copy of the upload
// list. Closing the dialog while an upload runs aborts it and waits for the thread (every wait of the
// client ends at once on the abort event).
#include <QDialog>
#include <QString>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "make/ftp_upload.h"
#include "platform/net/wake_event.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace skenvara {

class BuilderServices;
class BuilderSettings;
class CProgressBarEx;
class FtpPasswordKeeper;

class CFtpUploadDlg : public QDialog {
    Q_OBJECT
public:
    // `upload_list`: full local paths in upload order, the script page last (as the maker writes it).
    // The server, account and proxy are kept in the services' settings, the password by their keeper.
    CFtpUploadDlg(BuilderServices& services, std::vector<std::string> upload_list, QWidget* parent = nullptr);
    ~CFtpUploadDlg() override;

    void OnInitDialog();
    void OnUpload();
    void OnAbort();
    void OnDetectProxy();
    void OnUseProxy();
    void OnOK();
    void SaveSettings();
    void EnableControls(bool flag);
    void AppendStatus(const QString& text);
    void SetTotalProgress(int percent);
    void SetFileProgress(int percent, const QString& name);

    void accept() override;
    void reject() override;

    bool uploading() const { return worker_.joinable() && !finished_.IsSet(); }
    // Waits for the running upload's thread (tests, and closing).
    void WaitForUpload();
    const std::vector<std::string>& upload_list() const { return upload_list_; }
    const std::string& connection_url() const { return settings_.url; }
    const FtpUploadSettings& upload_settings() const { return settings_; }
    // For the worker: the time-outs of its client and the two events.
    const FtpTimeouts& timeouts() const { return timeouts_; }
    WakeEvent& finished_event() { return finished_; }
    WakeEvent& abort_event() { return abort_; }
    // Called on the worker thread when it ends; re-enables the controls on the dialog's thread.
    void WorkerEnded();

    QLineEdit* server_edit() const { return server_; }
    QSpinBox* port_edit() const { return port_; }
    QLineEdit* remote_dir_edit() const { return remote_dir_; }
    QLineEdit* user_edit() const { return user_; }
    QLineEdit* password_edit() const { return password_; }
    QCheckBox* use_proxy_box() const { return use_proxy_; }
    QPushButton* detect_proxy_button() const { return detect_proxy_; }
    QLineEdit* proxy_edit() const { return proxy_; }
    QSpinBox* proxy_port_edit() const { return proxy_port_; }
    QPushButton* upload_button() const { return upload_; }
    QPushButton* abort_button() const { return abort_button_; }
    QListWidget* file_list() const { return files_; }
    QPlainTextEdit* status_box() const { return status_; }
    CProgressBarEx* total_bar() const { return total_bar_; }
    CProgressBarEx* file_bar() const { return file_bar_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }

signals:
    // After the controls were enabled again at the end of an upload.
    void uploadFinished();

private:
    void ReadControls();
    void StopUpload();

    BuilderSettings& stored_;
    std::vector<std::string> upload_list_;
    std::shared_ptr<FtpPasswordKeeper> password_keeper_;
    FtpUploadSettings settings_;
    FtpTimeouts timeouts_;
    WakeEvent finished_;
    WakeEvent abort_;
    std::thread worker_;

    QLineEdit* server_;
    QSpinBox* port_;
    QLineEdit* remote_dir_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* use_proxy_;
    QPushButton* detect_proxy_;
    QLineEdit* proxy_;
    QSpinBox* proxy_port_;
    QPushButton* upload_;
    QPushButton* abort_button_;
    QListWidget* files_;
    QPlainTextEdit* status_;
    CProgressBarEx* total_bar_;
    CProgressBarEx* file_bar_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace skenvara
