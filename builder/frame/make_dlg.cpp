/*
 * Builds the Make dialog's controls group by group, wires their signals, and on the first exec
 * fills them from the builder's settings and the password keeper. Every change that matters reads
 * the controls back into a MakeChoices and lets the rules (MakeButtonEnabled, MakeControlsEnabled)
 * decide what is enabled. Pressing Make runs CheckMakeChoices; only when it passes are the
 * settings written and the dialog closed. GetMakeSettings then gives the driver the controls'
 * values, counting several boxes only while they are enabled. With the empty player the type is
 * fixed to the Internet-only one, and the other types, the upload files and renaming are disabled.
 */
#include "builder/frame/make_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "builder/controls/builder_string.h"
#include "builder/controls/frame_prompts.h"
#include "builder/frame/make_password.h"
#include "builder/profile/builder_services.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

// Controls carry their id in their object name, where tests find them.
template <class T>
T* Named(T* widget, int id) {
    // The name is "control" followed by the id, so id 1003 gives "control1003".
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    return widget;
}

QCheckBox* AddCheck(QVBoxLayout* layout, QWidget* parent, const QString& text, int id) {
    auto* box = Named(new QCheckBox(text, parent), id);
    layout->addWidget(box);
    return box;
}

}  // namespace

// ConnectControls runs last because it connects to the widgets that the Build functions create.
// The controls stay empty until OnInitDialog fills them.
CMakeDlg::CMakeDlg(BuilderServices& services, QWidget* parent) : QDialog(parent), services_(services) {
    setObjectName(QStringLiteral("makeDialog"));
    setWindowTitle(tr("Make"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildTypeGroup());
    layout->addWidget(BuildFilesGroup());
    layout->addLayout(BuildPlaceFields());
    layout->addLayout(BuildOptions());
    layout->addWidget(BuildButtons());
    ConnectControls();
}

QGroupBox* CMakeDlg::BuildTypeGroup() {
    auto* types = new QGroupBox(tr("SS Type"), this);
    auto* types_layout = new QVBoxLayout(types);
    type_group_ = new QButtonGroup(this);
    const QString type_texts[3] = {tr("Internet SCR with built-in initial scenario"),
                                   tr("Internet SCR only (has to download files on 1st start)"),
                                   tr("Standard SCR (no Internet updates possible)")};
    for (int i = 0; i < 3; ++i) {
        // The radio buttons get ids 1000 to 1002. Their button-group id equals their index, so
        // checkedId is the 0..2 value stored as kSsType.
        type_[i] = Named(new QRadioButton(type_texts[i], types), 1000 + i);
        type_group_->addButton(type_[i], i);
        types_layout->addWidget(type_[i]);
    }
    return types;
}

QGroupBox* CMakeDlg::BuildFilesGroup() {
    auto* files = new QGroupBox(tr("Make"), this);
    auto* files_layout = new QVBoxLayout(files);
    scr_ = AddCheck(files_layout, files, tr("Screen saver SCR file"), 1003);
    // The installer is a Linux program: ".run", so that desktops do not offer to open it with Wine.
    exe_ = AddCheck(files_layout, files, tr("Screen saver installer RUN file"), 1004);
    src_ = AddCheck(files_layout, files, tr("Files to upload to Internet screen saver's web location"), 1005);
    return files;
}

QFormLayout* CMakeDlg::BuildPlaceFields() {
    auto* form = new QFormLayout;
    url_ = Named(new QLineEdit(this), 1006);
    form->addRow(tr("http://"), url_);
    auto* interval_row = new QHBoxLayout;
    interval_ = Named(new QSpinBox(this), 1007);
    // QSpinBox::setValue clamps a stored interval outside 0..99999 to the nearest end.
    interval_->setRange(0, 99999);
    interval_type_ = Named(new QComboBox(this), 1008);
    // The item order is the stored kIntervalType value: 0 minutes, 1 hours, 2 days.
    interval_type_->addItems({tr("minutes"), tr("hours"), tr("days")});
    interval_row->addWidget(interval_);
    interval_row->addWidget(interval_type_);
    form->addRow(tr("Update interval"), interval_row);
    file_name_ = Named(new QLineEdit(this), 1009);
    form->addRow(tr("File name"), file_name_);
    auto* folder_row = new QHBoxLayout;
    folder_ = Named(new QLineEdit(this), 1010);
    browse_ = Named(new QPushButton(tr("Browse..."), this), 1206);
    // A Qt auto-default button becomes the default while it has focus. Turning that off keeps
    // Enter on Make after Browse has been used.
    browse_->setAutoDefault(false);
    folder_row->addWidget(folder_);
    folder_row->addWidget(browse_);
    form->addRow(tr("Local folder"), folder_row);
    folder_status_ = Named(new QLabel(this), 1015);
    // Wide enough for its longest text from the start, so that typing a folder never widens the dialog
    // and moves Make from under the pointer.
    int status_width = 0;
    // Each of the four status texts is measured in the label's own font, and the widest sets the
    // minimum.
    for (int id : {strings::builder::kMakeFolderRoot, strings::builder::kMakeFolderNotEmpty,
                   strings::builder::kMakeFolderEmpty, strings::builder::kMakeFolderMissing})
        status_width =
            std::max(status_width, folder_status_->fontMetrics().horizontalAdvance(BuilderString(id)));
    folder_status_->setMinimumWidth(status_width);
    form->addRow(QString(), folder_status_);
    return form;
}

QVBoxLayout* CMakeDlg::BuildOptions() {
    auto* options = new QVBoxLayout;
    rename_ = AddCheck(options, this, tr("Rename output files to match screen saver file name"), 1012);
    install_ = AddCheck(options, this, tr("Install screen saver as default on this computer"), 1013);
    always_check_ = AddCheck(options, this, tr("Do not show screen saver before checking for changes"), 1023);
    upload_ = AddCheck(options, this, tr("Upload generated files"), 1025);
    authenticate_ = AddCheck(options, this, tr("Use HTTP authentication for screen saver"), 1026);
    auto* auth = new QFormLayout;
    user_name_ = Named(new QLineEdit(this), 1027);
    password_ = Named(new QLineEdit(this), 1028);
    password_->setEchoMode(QLineEdit::Password);
    auth->addRow(tr("User name"), user_name_);
    auth->addRow(tr("Password"), password_);
    options->addLayout(auth);
    return options;
}

QDialogButtonBox* CMakeDlg::BuildButtons() {
    auto* buttons = new QDialogButtonBox(this);
    make_ = buttons->addButton(tr("Make"), QDialogButtonBox::AcceptRole);
    make_->setObjectName(QStringLiteral("makeButton"));
    buttons->addButton(QDialogButtonBox::Cancel);
    help_ = Named(buttons->addButton(tr("Help"), QDialogButtonBox::HelpRole), 1014);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMakeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

void CMakeDlg::ConnectControls() {
    connect(help_, &QPushButton::clicked, this,
            [this] { OpenProgramPage(services_, this, QStringLiteral("Help/tutorials_make.html")); });
    connect(browse_, &QPushButton::clicked, this, &CMakeDlg::OnBrowse);
    // Type 2, the standard SCR, turns the Internet controls off, and types 0 and 1 turn them back
    // on. With the empty player the type is fixed, so clicks change nothing.
    connect(type_group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (empty_player_) return;
        SetInternetControlsEnabled(id != 2);
        UpdateControls();
    });
    for (QCheckBox* box : {scr_, exe_, src_})
        connect(box, &QCheckBox::toggled, this, &CMakeDlg::UpdateControls);
    connect(url_, &QLineEdit::textChanged, this, &CMakeDlg::UpdateControls);
    connect(file_name_, &QLineEdit::textChanged, this, &CMakeDlg::UpdateControls);
    // The folder status follows every keystroke, so it always describes the text shown.
    connect(folder_, &QLineEdit::textChanged, this, [this] {
        ShowFolderStatus();
        UpdateControls();
    });
    // The status is shown again when editing ends, even if the text did not change.
    connect(folder_, &QLineEdit::editingFinished, this, &CMakeDlg::ShowFolderStatus);
    connect(authenticate_, &QCheckBox::toggled, this, &CMakeDlg::UpdateControls);
}

BuilderSettings& CMakeDlg::Settings() const {
    return services_.settings();
}

void CMakeDlg::SetFileName(const QString& name) {
    file_name_->setText(name);
}

void CMakeDlg::SetFolder(const QString& folder) {
    folder_->setText(folder);
}

void CMakeDlg::OnInitDialog() {
    // Set first, so that exec fills the controls only once and a second exec keeps the user's
    // edits.
    initialised_ = true;
    const int type = Settings().Get(setting::kSsType);
    // A stored type outside 0..2 selects type 0; for example, 5 checks the first button.
    type_[type >= 0 && type <= 2 ? type : 0]->setChecked(true);
    scr_->setChecked(Settings().Get(setting::kGenerateScr) != 0);
    exe_->setChecked(Settings().Get(setting::kGenerateExe) != 0);
    src_->setChecked(Settings().Get(setting::kGenerateSrc) != 0);
    url_->setText(Settings().Get(setting::kMakeUrl));
    interval_->setValue(Settings().Get(setting::kInterval));
    const int unit = Settings().Get(setting::kIntervalType);
    // A stored unit outside 0..2 selects days (index 2).
    interval_type_->setCurrentIndex(unit >= 0 && unit <= 2 ? unit : 2);
    const QString folder = Settings().Get(setting::kLocalFolder);
    // An empty stored folder keeps the one that SetFolder gave from the project path.
    if (!folder.isEmpty()) folder_->setText(folder);
    rename_->setChecked(Settings().Get(setting::kRename) != 0);
    install_->setChecked(Settings().Get(setting::kInstall) != 0);
    always_check_->setChecked(Settings().Get(setting::kAlwaysCheck) != 0);
    upload_->setChecked(Settings().Get(setting::kUpload) != 0);
    authenticate_->setChecked(Settings().Get(setting::kAuthenticate) != 0);
    user_name_->setText(Settings().Get(setting::kUserName));
    std::optional<std::string> kept;
    if (MakePasswordKeeper* keeper = services_.make_password_keeper) kept = keeper->Lookup();
    // A password from the keeper wins. Without a keeper, or when it has none, the plain setting
    // fills the field.
    password_->setText(kept ? QString::fromStdString(*kept) : Settings().Get(setting::kMakePassword));

    // The empty player forces type 1 over the stored type and locks the options it cannot use.
    if (empty_player_) {
        type_[1]->setChecked(true);
        type_[0]->setEnabled(false);
        type_[2]->setEnabled(false);
        src_->setEnabled(false);
        rename_->setEnabled(false);
    } else if (type_[2]->isChecked()) {
        SetInternetControlsEnabled(false);
    }
    // The signals connected in the constructor already fired while the fields were filled with
    // partial values. These calls settle the state for the complete set.
    ShowFolderStatus();
    UpdateControls();
    if (version_400_) setWindowTitle(tr("Make ScreenSaver v4.0"));
}

MakeChoices CMakeDlg::choices() const {
    MakeChoices c;
    // checkedId is -1 when no button is checked, and std::max turns that into type 0.
    c.player_type = empty_player_ ? 1 : std::max(0, type_group_->checkedId());
    c.scr = scr_->isChecked();
    c.exe = exe_->isChecked();
    // A disabled box makes nothing, whatever it shows.
    c.src = src_->isEnabled() && src_->isChecked();
    c.url = url_->text().toStdString();
    c.file_name = file_name_->text().toStdString();
    c.folder = folder_->text().toStdString();
    c.empty_player = empty_player_;
    return c;
}

// Make's state comes from the whole set of choices. The upload box, the authentication box and the
// credentials follow the rules, and the credentials also depend on whether authentication is
// checked.
void CMakeDlg::UpdateControls() {
    const MakeChoices c = choices();
    make_->setEnabled(MakeButtonEnabled(c));
    const MakeEnabling enabled = MakeControlsEnabled(c, authenticate_->isChecked());
    upload_->setEnabled(enabled.upload);
    authenticate_->setEnabled(enabled.authentication);
    user_name_->setEnabled(enabled.credentials);
    password_->setEnabled(enabled.credentials);
}

void CMakeDlg::SetInternetControlsEnabled(bool on) {
    // Unchecked before being disabled, so that turning the Internet controls back on does not
    // bring back upload files or renaming.
    if (!on) {
        src_->setChecked(false);
        rename_->setChecked(false);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{src_, rename_, url_, interval_, interval_type_, always_check_})
        w->setEnabled(on);
}

void CMakeDlg::ShowFolderStatus() {
    const int id = FolderStatusId(folder_->text().toStdString());
    // FolderStatusId returns 0 when there is nothing to say, and the label is then blanked.
    folder_status_->setText(id ? BuilderString(id) : QString());
}

void CMakeDlg::OnBrowse() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, BuilderString(strings::builder::kMakeChooseFolder), folder_->text());
    // A cancelled folder chooser returns an empty string, and the typed folder is kept.
    if (chosen.isEmpty()) return;
    folder_->setText(chosen);
    ShowFolderStatus();
    UpdateControls();
}

bool CMakeDlg::OnOK() {
    // On a failed check the focus moves to the field at fault. A bad file name is also selected,
    // so typing replaces it.
    switch (CheckMakeChoices(choices())) {
        case MakeCheck::FolderNotMade:
            FrameMessageBox(services_, this, BuilderString(strings::builder::kMakeFolderNotMade),
                            MessageIcon::Stop, MessageButtons::Ok);
            folder_->setFocus();
            return false;
        case MakeCheck::BadFileName:
            FrameMessageBox(services_, this, BuilderString(strings::builder::kInvalidFileName),
                            MessageIcon::Exclamation, MessageButtons::Ok);
            file_name_->setFocus();
            file_name_->selectAll();
            return false;
        case MakeCheck::Ok:
            break;
    }
    // The settings are written only after every check has passed.
    WriteSettings();
    return true;
}

void CMakeDlg::WriteSettings() {
    const MakeChoices c = choices();
    // The empty player's forced type 1 is not stored, so the user's own type is there the next
    // time.
    if (!empty_player_) Settings().Set(setting::kSsType, c.player_type);
    Settings().Set(setting::kGenerateScr, c.scr);
    Settings().Set(setting::kGenerateExe, c.exe);
    // Stores the box as shown, unlike c.src, which is false while the box is disabled.
    Settings().Set(setting::kGenerateSrc, src_->isChecked());
    Settings().Set(setting::kMakeUrl, url_->text());
    Settings().Set(setting::kInterval, interval_->value());
    Settings().Set(setting::kIntervalType, interval_type_->currentIndex());
    Settings().Set(setting::kLocalFolder, folder_->text());
    Settings().Set(setting::kRename, rename_->isChecked());
    Settings().Set(setting::kInstall, install_->isChecked());
    Settings().Set(setting::kAlwaysCheck, always_check_->isChecked());
    Settings().Set(setting::kUpload, upload_->isChecked());
    Settings().Set(setting::kAuthenticate, authenticate_->isChecked());
    Settings().Set(setting::kUserName, user_name_->text());
    // A kept password replaces a plain one of an older settings file; with no keeper none is written.
    if (MakePasswordKeeper* keeper = services_.make_password_keeper;
        keeper && keeper->Store(password_->text().toStdString()))
        Settings().Remove(setting::kMakePassword);
}

void CMakeDlg::GetMakeSettings(MakeSettings& s) const {
    // The type comes from choices(), so the empty player always gives 1. Rename, upload and
    // authentication count only while enabled. Install and always-check are taken as shown.
    const MakeChoices c = choices();
    s.ss_type = c.player_type;
    s.generate_scr = c.scr;
    s.generate_exe = c.exe;
    s.generate_src = c.src;
    s.url = c.url;
    s.interval = interval_->value();
    s.interval_type = interval_type_->currentIndex();
    s.file_name = c.file_name;
    s.local_folder = c.folder;
    s.rename = rename_->isEnabled() && rename_->isChecked();
    s.install = install_->isChecked();
    s.always_check = always_check_->isChecked();
    s.upload = upload_->isEnabled() && upload_->isChecked();
    s.use_http_auth = authenticate_->isEnabled() && authenticate_->isChecked();
    s.user_name = user_name_->text().toStdString();
    s.password = password_->text().toStdString();
}

int CMakeDlg::exec() {
    // Fills the controls on the first show only; tests that already called OnInitDialog are not
    // refilled.
    if (!initialised_) OnInitDialog();
    return QDialog::exec();
}

void CMakeDlg::accept() {
    // The button box's accepted signal reaches this override. A failed OnOK leaves the dialog open
    // with its edits.
    if (OnOK()) QDialog::accept();
}

}  // namespace skenvara
