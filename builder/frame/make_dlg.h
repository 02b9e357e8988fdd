#pragma once
// The Make dialog: what to make from the scene (screen saver file, installer, Internet files), where, for
// which web address, and what to do afterwards. Its choices are kept in the "Make" section of the
// builder's settings; the HTTP password goes to the password keeper (make_password.h), never to the file.
#include <QDialog>

#include "builder/frame/make_rules.h"
#include "make/saver/scr_maker.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace skenvara {

class BuilderServices;
class BuilderSettings;

class CMakeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMakeDlg(BuilderServices& services, QWidget* parent = nullptr);

    // Set by the driver before the dialog is shown.
    void SetEmptyPlayer(bool on) { empty_player_ = on; }
    void SetVersion400(bool on) { version_400_ = on; }
    void SetFileName(const QString& name);
    void SetFolder(const QString& folder);

    // Reads the settings and fills the controls (done when the dialog is shown; tests call it directly).
    void OnInitDialog();
    // Make: the checks, then the settings are written. False (the dialog stays open) when a check failed.
    bool OnOK();
    // The dialog's choices (not the version 400 flag, not the script name).
    void GetMakeSettings(MakeSettings& settings) const;

    // The choices as the rules see them, read from the controls.
    MakeChoices choices() const;
    QPushButton* make_button() const { return make_; }
    QLabel* folder_status() const { return folder_status_; }
    QCheckBox* upload_box() const { return upload_; }

    int exec() override;
    void accept() override;

private:
    // The controls by group: the screen saver type, the files to make, the address, interval, name and
    // folder, the options with the authentication, the buttons; then their signals.
    QGroupBox* BuildTypeGroup();
    QGroupBox* BuildFilesGroup();
    QFormLayout* BuildPlaceFields();
    QVBoxLayout* BuildOptions();
    QDialogButtonBox* BuildButtons();
    void ConnectControls();

    void UpdateControls();
    void SetInternetControlsEnabled(bool on);
    void ShowFolderStatus();
    void OnBrowse();
    void WriteSettings();

    BuilderSettings& Settings() const;

    BuilderServices& services_;
    bool empty_player_ = false;
    bool version_400_ = false;
    bool initialised_ = false;
    QButtonGroup* type_group_;
    QRadioButton* type_[3];
    QCheckBox* scr_;
    QCheckBox* exe_;
    QCheckBox* src_;
    QLineEdit* url_;
    QSpinBox* interval_;
    QComboBox* interval_type_;
    QLineEdit* file_name_;
    QLineEdit* folder_;
    QPushButton* browse_;
    QLabel* folder_status_;
    QCheckBox* rename_;
    QCheckBox* install_;
    QCheckBox* always_check_;
    QCheckBox* upload_;
    QCheckBox* authenticate_;
    QLineEdit* user_name_;
    QLineEdit* password_;
    QPushButton* help_;
    QPushButton* make_;
};

}  // namespace skenvara
