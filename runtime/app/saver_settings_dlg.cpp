#include "runtime/app/saver_settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <cstdio>
#include <ctime>

#include "platform/string_table.h"
#include "platform/util/browser.h"
#include "resources/string_ids.h"
#include "runtime/saver/saver_password.h"

namespace skenvara {
namespace {

// Dialog units of an 8-point dialog font: a quarter of its 6-pixel average width, an eighth of its
// 13-pixel height.
int Dx(int units) {
    return units * 3 / 2;
}
int Dy(int units) {
    return units * 13 / 8;
}

QString RuntimeText(int id) {
    return QString::fromStdString(std::string(LoadString(StringTable::Runtime, id)));
}

}  // namespace

CSaverSettingsDlg::CSaverSettingsDlg(SaverSettingsContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(tr("Settings"));
    setFixedSize(Dx(266), Dy(164));
    ask_store_unprotected = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
    };
    show_message = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // In the order of the tab stops.
    Add(new QGroupBox(tr("Exit"), this), -1, 25, 29, 103, 67);
    standard_ = static_cast<QRadioButton*>(
        Add(new QRadioButton(tr("&Standard exit settings"), this), 1013, 7, 7, 83, 10));
    custom_ = static_cast<QRadioButton*>(
        Add(new QRadioButton(tr("&Custom exit settings"), this), 1014, 7, 18, 78, 10));
    const char* exit_texts[5] = {"On Mouse &Move", "On Mouse &Click", "On &Double Click", "On &Key Pressed",
                                 "On Esca&pe"};
    const int exit_y[5] = {38, 49, 61, 72, 83};
    for (int i = 0; i < 5; ++i)
        exits_[i] = static_cast<QCheckBox*>(
            Add(new QCheckBox(tr(exit_texts[i]), this), 1006 + i, 43, exit_y[i], 66, 10));
    no_update_ = static_cast<QCheckBox*>(
        Add(new QCheckBox(tr("Do not check for updates"), this), 1017, 132, 7, 97, 10));
    mute_ =
        static_cast<QCheckBox*>(Add(new QCheckBox(tr("&Mute screen saver"), this), 1004, 132, 18, 105, 10));
    Add(new QGroupBox(tr("Proxy settings:"), this), -1, 132, 29, 127, 78);
    no_proxy_ = static_cast<QRadioButton*>(
        Add(new QRadioButton(tr("Do not use proxy"), this), 1018, 135, 40, 69, 10));
    auto_proxy_ =
        static_cast<QRadioButton*>(Add(new QRadioButton(tr("Autoconfigure"), this), 1019, 135, 50, 60, 10));
    manual_proxy_ = static_cast<QRadioButton*>(
        Add(new QRadioButton(tr("Manual configuration"), this), 1020, 135, 60, 82, 10));
    Add(new QLabel(tr("Address:"), this), -1, 148, 74, 28, 8);
    address_ = static_cast<QLineEdit*>(Add(new QLineEdit(this), 1021, 177, 72, 80, 14));
    Add(new QLabel(tr("Port:"), this), -1, 148, 93, 16, 8);
    port_ = static_cast<QLineEdit*>(Add(new QLineEdit(this), 1022, 177, 90, 40, 14));
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
    use_auth_ =
        static_cast<QCheckBox*>(Add(new QCheckBox(tr("Use HTTP authentication"), this), 1026, 7, 97, 97, 10));
    Add(new QLabel(tr("Username:"), this), -1, 25, 110, 35, 8);
    user_ = static_cast<QLineEdit*>(Add(new QLineEdit(this), 1024, 64, 107, 59, 14));
    Add(new QLabel(tr("Password:"), this), -1, 25, 124, 34, 8);
    password_ = static_cast<QLineEdit*>(Add(new QLineEdit(this), 1000, 64, 122, 59, 14));
    password_->setEchoMode(QLineEdit::Password);
    Add(new QLabel(tr("Next update at:"), this), -1, 132, 111, 50, 8);
    next_update_ = static_cast<QLabel*>(Add(new QLabel(this), 1023, 132, 125, 127, 8));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    Add(line, -1, 7, 139, 252, 1);
    auto* cancel = static_cast<QPushButton*>(Add(new QPushButton(tr("Cancel"), this), 2, 158, 143, 50, 14));
    auto* ok = static_cast<QPushButton*>(Add(new QPushButton(tr("OK"), this), 1, 209, 143, 50, 14));
    ok->setDefault(true);
    auto* exit_group = new QButtonGroup(this);
    exit_group->addButton(standard_);
    exit_group->addButton(custom_);
    auto* proxy_group = new QButtonGroup(this);
    for (QRadioButton* b : {no_proxy_, auto_proxy_, manual_proxy_}) proxy_group->addButton(b);

    connect(standard_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnStandard);
    connect(custom_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnCustom);
    connect(no_proxy_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnNoProxy);
    connect(auto_proxy_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnAutoconfigure);
    connect(manual_proxy_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnManualProxy);
    connect(use_auth_, &QCheckBox::clicked, this, &CSaverSettingsDlg::OnUseAuth);
    connect(ok, &QPushButton::clicked, this, &CSaverSettingsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

QWidget* CSaverSettingsDlg::Add(QWidget* w, int id, int x, int y, int width, int height) {
    if (id != -1) w->setObjectName(QString::number(id));
    w->setGeometry(Dx(x), Dy(y), Dx(width), std::max(1, Dy(height)));
    if (w->focusPolicy() != Qt::NoFocus) {
        if (last_tab_stop_) setTabOrder(last_tab_stop_, w);
        last_tab_stop_ = w;
    }
    return w;
}

void CSaverSettingsDlg::OnInitDialog() {
    const std::string password =
        ReadSaverPassword(context_.plain_password, context_.saver_name).value_or(context_.program.password);
    values_ = ReadSaverSettings(*context_.profile, context_.program, password);
    DoDataExchange(false);
    (values_.standard ? standard_ : custom_)->setChecked(true);
    for (int i = 0; i < 5; ++i) exits_[i]->setChecked(values_.custom_exits[static_cast<size_t>(i)]);
    EnableCustomExits(!values_.standard);
    mute_->setChecked(values_.mute);
    no_update_->setChecked(values_.no_update);
    switch (values_.proxy) {
        case ProxyChoice::None:
            no_proxy_->setChecked(true);
            OnNoProxy();
            break;
        case ProxyChoice::Autoconfigure:
            auto_proxy_->setChecked(true);
            OnAutoconfigure();
            break;
        case ProxyChoice::Manual:
            manual_proxy_->setChecked(true);
            OnManualProxy();
            break;
    }
    const int64_t now = context_.now ? context_.now() : static_cast<int64_t>(std::time(nullptr));
    const auto next =
        NextUpdateText(now, context_.profile->GetInt("Settings", "LastUpdate", 0), context_.update_interval);
    next_update_->setText(QString::fromStdString(next.value_or("")));
    next_update_->setVisible(next.has_value());
    OnUseAuth();
}

bool CSaverSettingsDlg::DoDataExchange(bool save) {
    if (!save) {
        address_->setText(QString::fromStdString(values_.proxy_address));
        port_->setText(QString::number(values_.proxy_port));
        password_->setText(QString::fromStdString(values_.password));
        user_->setText(QString::fromStdString(values_.user_name));
        use_auth_->setChecked(values_.use_auth);
        return true;
    }
    const std::optional<int> port = ParseProxyPort(port_->text().toStdString());
    if (!port) {
        show_message(RuntimeText(strings::runtime::kPortOutOfRange));
        port_->setFocus();
        port_->selectAll();
        return false;
    }
    values_.proxy_address = address_->text().toStdString();
    values_.proxy_port = *port;
    values_.password = password_->text().toStdString();
    values_.user_name = user_->text().toStdString();
    values_.use_auth = use_auth_->isChecked();
    return true;
}

void CSaverSettingsDlg::OnStandard() {
    EnableCustomExits(false);
}

void CSaverSettingsDlg::OnCustom() {
    EnableCustomExits(true);
}

void CSaverSettingsDlg::EnableCustomExits(bool enable) {
    for (QCheckBox* box : exits_) box->setEnabled(enable);
}

void CSaverSettingsDlg::OnNoProxy() {
    address_->setEnabled(false);
    port_->setEnabled(false);
}

void CSaverSettingsDlg::OnManualProxy() {
    address_->setEnabled(true);
    port_->setEnabled(true);
}

void CSaverSettingsDlg::OnAutoconfigure() {
    OnNoProxy();
    CBrowserProxyInfo browser;
    std::string folder, host;
    int port = 0;
    if (browser.FindBrowserExecutable(&folder) < 0 || !browser.ReadBrowserProxy(&host, &port, true)) {
        host.clear();
        port = 0;
    }
    address_->setText(QString::fromStdString(host));
    port_->setText(QString::number(port));
}

void CSaverSettingsDlg::OnUseAuth() {
    user_->setEnabled(use_auth_->isChecked());
    password_->setEnabled(use_auth_->isChecked());
}

SaverSettingsValues CSaverSettingsDlg::ControlValues() const {
    SaverSettingsValues v = values_;
    v.standard = standard_->isChecked();
    for (int i = 0; i < 5; ++i) v.custom_exits[static_cast<size_t>(i)] = exits_[i]->isChecked();
    v.mute = mute_->isChecked();
    v.no_update = no_update_->isChecked();
    v.proxy = manual_proxy_->isChecked() ? ProxyChoice::Manual
              : auto_proxy_->isChecked() ? ProxyChoice::Autoconfigure
                                         : ProxyChoice::None;
    return v;
}

bool CSaverSettingsDlg::StorePassword(bool* plain) {
    *plain = false;
    if (StoreSecret(SaverPasswordKey(context_.saver_name), values_.password) == SecretResult::Ok) return true;
    // No keyring to protect it: storing it plain is the user's choice, asked before anything is written.
    const QString text = RuntimeText(strings::runtime::kPasswordUnprotected)
                             .arg(QString::fromStdString(context_.profile_file));
    if (!ask_store_unprotected(text)) return false;
    *plain = true;
    return true;
}

void CSaverSettingsDlg::OnOK() {
    if (!DoDataExchange(true)) return;
    bool any_custom = false;
    for (QCheckBox* box : exits_) any_custom = any_custom || box->isChecked();
    if (!any_custom && !standard_->isChecked()) standard_->setChecked(true);
    bool plain = false;
    if (values_.use_auth && !StorePassword(&plain)) return;
    const SaverSettingsValues values = ControlValues();
    bool ok = WriteSaverSettings(values, *context_.profile);
    if (values.use_auth) {
        // The keyring holds it now; a plain copy would win over it.
        ok &= plain ? context_.profile->WriteString("Settings", "Password", values.password)
                    : context_.profile->Remove("Settings", "Password");
    }
    if (!ok) std::fprintf(stderr, "%s: the settings could not be saved\n", context_.profile_file.c_str());
    QDialog::accept();
}

}  // namespace skenvara
