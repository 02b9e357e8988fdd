/*
 * Builds the screen saver's settings dialog and moves its values between the controls, a
 * SaverSettingsValues copy and the profile. The constructor makes the controls through Add, which
 * gives each one a numeric object name and chains them into the tab order in creation order. It
 * then wires the buttons and runs OnInitDialog, which reads the profile and fills the controls.
 * DoDataExchange carries the proxy and authentication text fields in either direction, while
 * ControlValues lays the switches over the stored copy. OnOK checks the port, stores the password,
 * and writes everything back before accepting.
 */
#include "runtime/app/saver_settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/string_table.h"
#include "platform/util/browser.h"
#include "resources/string_ids.h"
#include "runtime/profile_keys.h"
#include "runtime/saver/saver_password.h"

namespace skenvara {
namespace {

// Dialog units of an 8-point dialog font: a quarter of its 6-pixel average width. The controls' widths in
// them are their least widths; the dialog's own least size is its layout's (a least size set on the dialog
// would take the layout's place and let the controls overlap).
int Dx(int units) {
    // Integer arithmetic at 1.5 pixels per unit: Dx(18)=27, Dx(59)=177/2=88, Dx(50)=75.
    return units * 3 / 2;
}

// `inner` moved right under the control above it, as the groups under their switches.
QHBoxLayout* Indented(QLayout* inner) {
    auto* row = new QHBoxLayout;
    // 18 units (27 pixels) of space before the inner layout make the indent.
    row->addSpacing(Dx(18));
    row->addLayout(inner);
    return row;
}
QHBoxLayout* Indented(QWidget* inner) {
    auto* row = new QHBoxLayout;
    row->addSpacing(Dx(18));
    row->addWidget(inner);
    return row;
}

QString RuntimeText(int id) {
    return QString::fromStdString(std::string(LoadString(StringTable::Runtime, id)));
}

}  // namespace

// `ask_store_unprotected` and `show_message` are set to message boxes here, so StorePassword and
// DoDataExchange reach the user only through these callbacks.
CSaverSettingsDlg::CSaverSettingsDlg(SaverSettingsContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(tr("Settings"));
    ask_store_unprotected = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
    };
    show_message = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // Laid out by the toolkit, so that every text shows whole in any font; the dialog-unit sizes stay the
    // least the dialog takes. Controls are made in the order of the tab stops.
    QVBoxLayout* left = MakeExitColumn();
    // The update column is made before the authentication rows, so in the tab order the proxy
    // fields come before the user name and password, although those rows sit in the left column.
    QVBoxLayout* right = MakeUpdateColumn();
    AddAuthentication(left);
    next_update_title_ = new QLabel(tr("Next update at:"), this);
    // Made without Add, this label keeps its object name but takes no place in the tab chain.
    next_update_ = new QLabel(this);
    next_update_->setObjectName(QStringLiteral("1023"));
    right->addWidget(next_update_title_);
    right->addWidget(next_update_);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(line);
    layout->addLayout(MakeButtons());
    // ConnectControls runs before OnInitDialog, but setChecked does not emit clicked, so
    // OnInitDialog calls the slots it needs itself.
    ConnectControls();
    OnInitDialog();
}

// The exit rules: Standard or Custom, and the five custom conditions.
QVBoxLayout* CSaverSettingsDlg::MakeExitColumn() {
    auto* left = new QVBoxLayout;
    // The numbers become object names, so tests and lookups can find each control by them.
    standard_ = Add(new QRadioButton(tr("&Standard exit settings"), this), 1013);
    custom_ = Add(new QRadioButton(tr("&Custom exit settings"), this), 1014);
    left->addWidget(standard_);
    left->addWidget(custom_);
    auto* exit_box = new QGroupBox(tr("Exit"), this);
    auto* exit_layout = new QVBoxLayout(exit_box);
    const char* exit_texts[5] = {"On Mouse Mo&ve", "On Mouse C&lick", "On &Double Click", "On &Key Pressed",
                                 "On Esca&pe"};
    for (int i = 0; i < 5; ++i) {
        // The five boxes take ids 1006 to 1010 in the order of exit_texts, which is also the order
        // of values_.custom_exits.
        exits_[i] = Add(new QCheckBox(tr(exit_texts[i]), exit_box), 1006 + i);
        exit_layout->addWidget(exits_[i]);
    }
    left->addLayout(Indented(exit_box));
    // The explicit group keeps Standard and Custom exclusive of each other.
    auto* exit_group = new QButtonGroup(this);
    exit_group->addButton(standard_);
    exit_group->addButton(custom_);
    return left;
}

// Updates, mute and the proxy.
QVBoxLayout* CSaverSettingsDlg::MakeUpdateColumn() {
    auto* right = new QVBoxLayout;
    no_update_ = Add(new QCheckBox(tr("Do not check for updates"), this), 1017);
    mute_ = Add(new QCheckBox(tr("&Mute screen saver"), this), 1004);
    right->addWidget(no_update_);
    right->addWidget(mute_);
    auto* proxy_box = new QGroupBox(tr("Proxy settings:"), this);
    auto* proxy_layout = new QVBoxLayout(proxy_box);
    no_proxy_ = Add(new QRadioButton(tr("Do not use proxy"), proxy_box), 1018);
    auto_proxy_ = Add(new QRadioButton(tr("Autoconfigure"), proxy_box), 1019);
    manual_proxy_ = Add(new QRadioButton(tr("Manual configuration"), proxy_box), 1020);
    // The three proxy choices are kept exclusive by their own group.
    auto* proxy_group = new QButtonGroup(this);
    for (QRadioButton* b : {no_proxy_, auto_proxy_, manual_proxy_}) {
        proxy_layout->addWidget(b);
        proxy_group->addButton(b);
    }
    auto* proxy_form = new QFormLayout;
    address_ = Add(new QLineEdit(proxy_box), 1021);
    address_->setMinimumWidth(Dx(80));
    port_ = Add(new QLineEdit(proxy_box), 1022);
    // Only digits can be typed, and the field may be left empty; ParseProxyPort decides in OnOK
    // whether the number is accepted.
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
    // Wide enough for six digits plus two average characters, and never narrower than Dx(40) = 60
    // pixels.
    port_->setMaximumWidth(std::max(Dx(40), port_->fontMetrics().horizontalAdvance(QStringLiteral("888888")) +
                                                port_->fontMetrics().averageCharWidth() * 2));
    proxy_form->addRow(new QLabel(tr("Address:"), proxy_box), address_);
    proxy_form->addRow(new QLabel(tr("Port:"), proxy_box), port_);
    proxy_layout->addLayout(Indented(proxy_form));
    right->addWidget(proxy_box);
    return right;
}

// HTTP authentication, under the exit rules.
void CSaverSettingsDlg::AddAuthentication(QVBoxLayout* left) {
    use_auth_ = Add(new QCheckBox(tr("Use HTTP authentication"), this), 1026);
    left->addWidget(use_auth_);
    auto* auth_form = new QFormLayout;
    user_ = Add(new QLineEdit(this), 1024);
    password_ = Add(new QLineEdit(this), 1000);
    // Hides the typed password.
    password_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {user_, password_}) edit->setMinimumWidth(Dx(59));
    auth_form->addRow(new QLabel(tr("Username:"), this), user_);
    auth_form->addRow(new QLabel(tr("Password:"), this), password_);
    left->addLayout(Indented(auth_form));
    left->addStretch();
}

QHBoxLayout* CSaverSettingsDlg::MakeButtons() {
    // Made before OK, so Cancel comes first in the tab order and stands to the left in the row.
    cancel_ = Add(new QPushButton(tr("Cancel"), this), 2);
    ok_ = Add(new QPushButton(tr("OK"), this), 1);
    // Makes Enter in the dialog press OK.
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cancel_, ok_}) {
        b->setMinimumWidth(Dx(50));
        buttons->addWidget(b);
    }
    return buttons;
}

void CSaverSettingsDlg::ConnectControls() {
    connect(standard_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnStandard);
    connect(custom_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnCustom);
    connect(no_proxy_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnNoProxy);
    connect(auto_proxy_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnAutoconfigure);
    connect(manual_proxy_, &QRadioButton::clicked, this, &CSaverSettingsDlg::OnManualProxy);
    connect(use_auth_, &QCheckBox::clicked, this, &CSaverSettingsDlg::OnUseAuth);
    connect(ok_, &QPushButton::clicked, this, &CSaverSettingsDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

template <class W>
W* CSaverSettingsDlg::Add(W* w, int id) {
    w->setObjectName(QString::number(id));
    // The first control has no predecessor; each later one follows the control added before it.
    if (last_tab_stop_) setTabOrder(last_tab_stop_, w);
    last_tab_stop_ = w;
    return w;
}

void CSaverSettingsDlg::OnInitDialog() {
    // The password found by ReadSaverPassword, or the program's own when it finds none.
    const std::string password =
        ReadSaverPassword(context_.plain_password, context_.saver_name).value_or(context_.program.password);
    values_ = ReadSaverSettings(*context_.profile, context_.program, password);
    // Fills the text fields and the authentication switch from values_.
    DoDataExchange(false);
    (values_.standard ? standard_ : custom_)->setChecked(true);
    for (int i = 0; i < 5; ++i) exits_[i]->setChecked(values_.custom_exits[static_cast<size_t>(i)]);
    // The exit boxes can be changed only while Custom is chosen.
    EnableCustomExits(!values_.standard);
    mute_->setChecked(values_.mute);
    no_update_->setChecked(values_.no_update);
    // Each case calls its slot by hand because setChecked emits no clicked; for Autoconfigure this
    // replaces the stored address and port with the browser's.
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
    // `context_.now`, when set, replaces the clock.
    const int64_t now = context_.now ? context_.now() : static_cast<int64_t>(std::time(nullptr));
    const auto next =
        NextUpdateText(now, context_.profile->Get(profile::kLastUpdate), context_.update_interval);
    next_update_->setText(QString::fromStdString(next.value_or("")));
    const bool updates = SaverChecksForUpdates(context_.player_type);
    // The next-update time shows only when the saver checks for updates and NextUpdateText gave a
    // time; the title and the opt-out box follow the update check alone.
    next_update_->setVisible(updates && next.has_value());
    next_update_title_->setVisible(updates);
    no_update_->setVisible(updates);
    // Sets the user and password fields' enabled state from the authentication switch loaded
    // above.
    OnUseAuth();
}

bool CSaverSettingsDlg::DoDataExchange(bool save) {
    // With `save` false the copy goes from values_ to the controls and cannot fail.
    if (!save) {
        address_->setText(QString::fromStdString(values_.proxy_address));
        port_->setText(QString::number(values_.proxy_port));
        password_->setText(QString::fromStdString(values_.password));
        user_->setText(QString::fromStdString(values_.user_name));
        use_auth_->setChecked(values_.use_auth);
        return true;
    }
    const std::optional<int> port = ParseProxyPort(port_->text().toStdString());
    // A port that ParseProxyPort rejects leaves values_ untouched and puts the cursor on the whole
    // field for correction.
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
    // Only the fields' enabled state changes; their text stays and is still saved by OnOK.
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
    // When no browser is found (a negative result) or no proxy is read from it, the fields show an
    // empty address and port 0.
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
    // Starts from values_, so the text fields are as of the last DoDataExchange; the switches are
    // read fresh from the controls.
    SaverSettingsValues v = values_;
    v.standard = standard_->isChecked();
    for (int i = 0; i < 5; ++i) v.custom_exits[static_cast<size_t>(i)] = exits_[i]->isChecked();
    v.mute = mute_->isChecked();
    v.no_update = no_update_->isChecked();
    // Manual wins over Autoconfigure; with neither checked the choice is None.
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
    // A refusal returns false, and OnOK then returns before anything is written, leaving the
    // dialog open.
    if (!ask_store_unprotected(text)) return false;
    *plain = true;
    return true;
}

void CSaverSettingsDlg::OnOK() {
    // A rejected port keeps the dialog open with nothing saved.
    if (!DoDataExchange(true)) return;
    bool any_custom = false;
    for (QCheckBox* box : exits_) any_custom = any_custom || box->isChecked();
    // Custom with no exit condition checked is saved as Standard.
    if (!any_custom && !standard_->isChecked()) standard_->setChecked(true);
    bool plain = false;
    // The password is stored before the settings, so a refused plain copy stops the whole save.
    if (values_.use_auth && !StorePassword(&plain)) return;
    const SaverSettingsValues values = ControlValues();
    // `ok` gathers the profile writes, so a failure in any of them shows in the one message below.
    bool ok = WriteSaverSettings(values, *context_.profile);
    if (values.use_auth) {
        // The keyring holds it now; a plain copy would win over it.
        ok &= plain ? context_.profile->Set(profile::kPassword, values.password)
                    : context_.profile->Remove(profile::kPassword);
    }
    // A failed save is only reported on stderr; the dialog still closes as accepted.
    if (!ok) std::fprintf(stderr, "%s: the settings could not be saved\n", context_.profile_file.c_str());
    QDialog::accept();
}

}  // namespace skenvara
