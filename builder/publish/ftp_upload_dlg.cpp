/*
 * Runs the FTP upload dialog. The constructor builds the form and loads the stored server, account
 * and proxy values. Upload reads the fields into settings_ and normalises and stores them. It then
 * starts UploadWorker on its own thread, with both events reset. The worker receives the dialog
 * itself and ends through WorkerEnded, which queues the join and the re-enabling onto the dialog's
 * thread. OK, Cancel, closing and destruction all pass through StopUpload, which sets the abort
 * event and joins, so no thread outlives the dialog.
 */
#include "builder/publish/ftp_upload_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/controls/progress_bars.h"
#include "builder/profile/builder_services.h"
#include "builder/publish/ftp_password_keeper.h"
#include "builder/publish/upload_worker.h"
#include "platform/fill_text.h"
#include "platform/string_table.h"
#include "platform/util/proxy_settings.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

namespace ids = strings::builder;

std::string Std(const QString& text) {
    return text.toStdString();
}

QString FileName(const std::string& path) {
    // Both separators count, so "C:\out\a.scr" and "out/a.scr" both show "a.scr"; a path with no
    // separator is shown whole.
    const size_t slash = path.find_last_of("/\\");
    return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

QSpinBox* PortBox(int lowest, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    // The caller sets the bottom of the range (0 for both boxes here); the top is the largest TCP
    // port.
    box->setRange(lowest, 65535);
    return box;
}

}  // namespace

// The widgets are created with the dialog as their parent, which deletes them. Stored values are
// loaded only at the end, once every widget exists.
CFtpUploadDlg::CFtpUploadDlg(BuilderServices& services, std::vector<std::string> upload_list, QWidget* parent)
    : QDialog(parent),
      stored_(services.settings()),
      upload_list_(std::move(upload_list)),
      password_keeper_(CurrentFtpPasswordKeeper(services)),
      server_(new QLineEdit(this)),
      port_(PortBox(0, this)),
      remote_dir_(new QLineEdit(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      use_proxy_(new QCheckBox(BuilderString(ids::kFtpUseProxy), this)),
      detect_proxy_(new QPushButton(BuilderString(ids::kFtpDetectProxy), this)),
      proxy_(new QLineEdit(this)),
      proxy_port_(PortBox(0, this)),
      upload_(new QPushButton(BuilderString(ids::kFtpUpload), this)),
      abort_button_(new QPushButton(BuilderString(ids::kFtpAbortUpload), this)),
      files_(new QListWidget(this)),
      status_(new QPlainTextEdit(this)),
      total_bar_(new CProgressBarEx(this)),
      file_bar_(new CProgressBarEx(this)),
      ok_(new QPushButton(BuilderString(ids::kFtpOk), this)),
      cancel_(new QPushButton(BuilderString(ids::kFtpCancel), this)) {
    setWindowTitle(BuilderString(ids::kFtpUploadCaption));
    password_->setEchoMode(QLineEdit::Password);
    files_->setSortingEnabled(true);
    status_->setReadOnly(true);
    status_->setLineWrapMode(QPlainTextEdit::NoWrap);
    total_bar_->setMinimumHeight(18);
    file_bar_->setMinimumHeight(18);

    auto* form = new QGridLayout;
    int row = 0;
    // Places a label and its buddy field in two adjacent columns of the current row; passing
    // column 2 puts a second pair on the same row, as the port beside the server.
    auto add = [&](int label_id, QWidget* field, int column = 0) {
        auto* label = new QLabel(BuilderString(label_id), this);
        label->setBuddy(field);
        form->addWidget(label, row, column);
        form->addWidget(field, row, column + 1);
    };
    add(ids::kFtpServerLabel, server_);
    add(ids::kFtpPortLabel, port_, 2);
    ++row;
    add(ids::kFtpFolderLabel, remote_dir_);
    ++row;
    add(ids::kFtpUserLabel, user_);
    ++row;
    add(ids::kFtpPasswordLabel, password_);
    ++row;
    // The password note spans all four columns of the form.
    form->addWidget(new QLabel(BuilderString(ids::kFtpPasswordNote), this), row, 0, 1, 4);
    ++row;
    form->addWidget(use_proxy_, row, 0, 1, 2);
    form->addWidget(detect_proxy_, row, 2, 1, 2);
    ++row;
    add(ids::kFtpProxyLabel, proxy_);
    add(ids::kFtpProxyPortLabel, proxy_port_, 2);

    auto* files_label = new QLabel(BuilderString(ids::kFtpFilesLabel), this);
    files_label->setBuddy(files_);
    auto* actions = new QHBoxLayout;
    actions->addWidget(upload_);
    actions->addWidget(abort_button_);
    actions->addStretch();
    actions->addWidget(ok_);
    actions->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(files_label);
    layout->addWidget(files_);
    layout->addWidget(status_);
    layout->addWidget(total_bar_);
    layout->addWidget(file_bar_);
    layout->addLayout(actions);

    ok_->setDefault(true);
    connect(upload_, &QPushButton::clicked, this, &CFtpUploadDlg::OnUpload);
    connect(abort_button_, &QPushButton::clicked, this, &CFtpUploadDlg::OnAbort);
    connect(detect_proxy_, &QPushButton::clicked, this, &CFtpUploadDlg::OnDetectProxy);
    connect(use_proxy_, &QCheckBox::clicked, this, &CFtpUploadDlg::OnUseProxy);
    connect(ok_, &QPushButton::clicked, this, &CFtpUploadDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &CFtpUploadDlg::reject);
    OnInitDialog();
}

CFtpUploadDlg::~CFtpUploadDlg() {
    // The worker holds a pointer to this dialog, so it must be stopped and joined before the
    // members go away.
    StopUpload();
}

void CFtpUploadDlg::OnInitDialog() {
    BuilderSettings& settings = stored_;
    server_->setText(settings.Get(setting::kFtpAddress));
    port_->setValue(settings.Get(setting::kFtpPort));
    remote_dir_->setText(settings.Get(setting::kFtpRemoteDir));
    user_->setText(settings.Get(setting::kFtpUsername));
    // The password comes from the keeper and never from the settings file; with NoPasswordKeeper
    // the field starts empty.
    password_->setText(QString::fromStdString(password_keeper_->LoadPassword()));
    use_proxy_->setChecked(settings.Get(setting::kUseProxy) != 0);
    proxy_->setText(settings.Get(setting::kProxyAddress));
    proxy_port_->setValue(settings.Get(setting::kProxyPort));
    // Called directly so that the proxy fields' enabled state matches the loaded checkbox.
    OnUseProxy();
    for (CProgressBarEx* bar : {total_bar_, file_bar_}) {
        // Both bars count in percent, from 0 to 100.
        bar->SetRange(0, 100);
        bar->SetStep(1);
    }
    files_->clear();
    // Only file names are shown, and the list sorts them, so its order can differ from the upload
    // order in upload_list_.
    for (const std::string& path : upload_list_) files_->addItem(FileName(path));
    EnableControls(true);
}

// Copies the fields into settings_, which the worker reads. Server and port are not read here;
// SaveSettings takes them after normalising.
void CFtpUploadDlg::ReadControls() {
    settings_.remote_dir = Std(remote_dir_->text());
    settings_.user = Std(user_->text());
    settings_.password = Std(password_->text());
    settings_.use_proxy = use_proxy_->isChecked();
    settings_.proxy_host = Std(proxy_->text().trimmed());
    settings_.proxy_port = proxy_port_->value();
}

void CFtpUploadDlg::SaveSettings() {
    // Server, port and folder are normalised together, and the results are written back into the
    // fields, so the stored, shown and uploaded values agree.
    const FtpAddressSettings stored =
        NormaliseFtpSettings({Std(server_->text().trimmed()), port_->value(), settings_.remote_dir});
    server_->setText(QString::fromStdString(stored.address));
    port_->setValue(stored.port);
    remote_dir_->setText(QString::fromStdString(stored.remote_dir));
    settings_.remote_dir = stored.remote_dir;

    BuilderSettings& settings = stored_;
    settings.Set(setting::kFtpAddress, server_->text());
    settings.Set(setting::kFtpPort, stored.port);
    settings.Set(setting::kFtpRemoteDir, remote_dir_->text());
    settings.Set(setting::kFtpUsername, user_->text());
    // The password goes only to the keeper and is never written to the settings file.
    password_keeper_->SavePassword(settings_.password);
    settings.Set(setting::kUseProxy, settings_.use_proxy ? 1 : 0);
    settings.Set(setting::kProxyAddress, proxy_->text().trimmed());
    settings.Set(setting::kProxyPort, settings_.proxy_port);
    // The URL is built from the normalised address and port, and is kept with the other values of
    // the run.
    settings_.url = FtpConnectionUrl(stored.address, stored.port);
}

void CFtpUploadDlg::OnUpload() {
    // A second click is ignored while a thread is still joinable; that thread is joined only by
    // WorkerEnded, StopUpload or WaitForUpload.
    if (worker_.joinable()) return;
    EnableControls(false);
    ReadControls();
    SaveSettings();
    // Both events are reset before the thread starts, so an earlier run's finish or abort cannot
    // end this run at once.
    finished_.Reset();
    abort_.Reset();
    // The worker reads its settings, time-outs and events through the dialog's accessors.
    worker_ = std::thread(UploadWorker, this);
}

void CFtpUploadDlg::OnAbort() {
    // This only signals the worker; the thread is joined later, once it calls WorkerEnded.
    abort_.Set();
}

void CFtpUploadDlg::OnUseProxy() {
    // The proxy fields can be edited only when the box is both checked and enabled, so they stay
    // disabled during an upload.
    proxy_->setEnabled(use_proxy_->isChecked() && use_proxy_->isEnabled());
    proxy_port_->setEnabled(use_proxy_->isChecked() && use_proxy_->isEnabled());
}

void CFtpUploadDlg::OnDetectProxy() {
    std::string host;
    int port = 0;
    // A failed read clears both host and port, so a partial result is never shown.
    if (!ReadInternetProxySettings(&host, &port, true)) {
        host.clear();
        port = 0;
    }
    proxy_->setText(QString::fromStdString(host));
    proxy_port_->setValue(port);
}

void CFtpUploadDlg::OnOK() {
    // Since accept() also leads here, confirming the dialog during a run aborts the run before the
    // fields are saved.
    StopUpload();
    ReadControls();
    SaveSettings();
    QDialog::accept();
}

void CFtpUploadDlg::accept() {
    // Enter, and any other accept(), take the same path as the OK button.
    OnOK();
}

// Esc and the close box come here too: a running upload is ended first, so that no thread outlives the
// dialog and no temporary file is left on the server.
void CFtpUploadDlg::reject() {
    StopUpload();
    QDialog::reject();
}

void CFtpUploadDlg::StopUpload() {
    // Does nothing when no thread was started or when it was already joined.
    if (!worker_.joinable()) return;
    abort_.Set();
    // The join returns promptly because every wait of the client ends on the abort event.
    worker_.join();
}

void CFtpUploadDlg::WaitForUpload() {
    // Unlike StopUpload, this sets no abort and lets the run finish on its own.
    if (worker_.joinable()) worker_.join();
}

void CFtpUploadDlg::WorkerEnded() {
    // Queued so that the widgets are touched only on the dialog's thread; the worker is already
    // ending, so the join there is short.
    QMetaObject::invokeMethod(
        this,
        [this] {
            WaitForUpload();
            EnableControls(true);
            emit uploadFinished();
        },
        Qt::QueuedConnection);
}

void CFtpUploadDlg::EnableControls(bool flag) {
    // Abort is the one control whose state is the opposite of all the others.
    abort_button_->setEnabled(!flag);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ok_, cancel_, server_, port_, remote_dir_, files_, user_, password_,
                                         use_proxy_, detect_proxy_, proxy_, proxy_port_, status_, upload_})
        w->setEnabled(flag);
    // Enabling everything would also turn on the proxy fields when the box is unchecked, so
    // OnUseProxy sets them right again.
    if (flag) OnUseProxy();
}

void CFtpUploadDlg::AppendStatus(const QString& text) {
    if (text.isEmpty()) return;
    QString plain = text;
    // Line endings are unified and trailing newlines dropped, because appendPlainText starts its
    // own paragraph: "220 ready\r\n" shows as one line with no blank line after it.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (plain.endsWith(QLatin1Char('\n'))) plain.chop(1);
    status_->appendPlainText(plain);
    // Keeps the newest line in view.
    status_->verticalScrollBar()->setValue(status_->verticalScrollBar()->maximum());
}

void CFtpUploadDlg::SetTotalProgress(int percent) {
    total_bar_->SetPos(percent);
    // The label is the total-progress string with the percent filled in, e.g. 42 gives that string
    // with "42" in its place.
    total_bar_->SetText(
        QString::fromStdString(FillText(LoadString(ids::kFtpTotalProgress), {std::to_string(percent)})));
}

void CFtpUploadDlg::SetFileProgress(int percent, const QString& name) {
    file_bar_->SetPos(percent);
    // Without a name the bar still moves, but it keeps its previous label.
    if (!name.isEmpty())
        file_bar_->SetText(QString::fromStdString(
            FillText(LoadString(ids::kFtpFileProgress), {Std(name), std::to_string(percent)})));
}

}  // namespace skenvara
