#pragma once
// The screen saver's settings dialog ("/c" or no argument): exit rules, mute, updates, proxy and HTTP
// authentication. The values move between the controls and settings_rules.h; OK writes them to the
// profile and the password to the keyring (or, when there is none and the user agrees, plain into the
// profile). Each control's object name is its number (OK "1", Cancel "2").
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runtime/app/qt_profile_store.h"
#include "runtime/saver/saver_rules.h"
#include "runtime/saver/settings_rules.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace skenvara {

struct SaverSettingsContext {
    QtProfileStore* profile = nullptr;
    std::string profile_file;                   // named when the password would be stored unprotected
    std::string saver_name;                     // the keyring's name for this screen saver
    Credentials program;                        // the start-up rule's credentials: the dialog's defaults
    std::optional<std::string> plain_password;  // a `Password` in the profile
    int update_interval = 0;                    // minutes; 0 hides the next-update line
    int player_type = 0;                        // a saver that never updates shows nothing about updates
    std::function<int64_t()> now;               // seconds since 1970; the system clock when empty
};

class CSaverSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaverSettingsDlg(SaverSettingsContext context, QWidget* parent = nullptr);

    // Asked when the password cannot go into a keyring, with the text to show; true stores it plain.
    // A question box by default.
    std::function<bool(const QString&)> ask_store_unprotected;
    // Shows a message that keeps the dialog open. A warning box by default.
    std::function<void(const QString&)> show_message;

    void OnInitDialog();
    void OnOK();
    // Controls to members (`save` true; false when the port is not a port) or back.
    bool DoDataExchange(bool save);
    void OnStandard();
    void OnCustom();
    void EnableCustomExits(bool enable);
    void OnNoProxy();
    void OnManualProxy();
    void OnAutoconfigure();
    void OnUseAuth();

    QLabel* next_update_label() const { return next_update_; }

protected:
    void accept() override { OnOK(); }

private:
    // Names `w` by its number and makes it the next tab stop.
    template <class W>
    W* Add(W* w, int id);
    QVBoxLayout* MakeExitColumn();
    QVBoxLayout* MakeUpdateColumn();
    void AddAuthentication(QVBoxLayout* left);
    QHBoxLayout* MakeButtons();
    void ConnectControls();
    SaverSettingsValues ControlValues() const;
    // The password's place; false when the user chose not to store it unprotected.
    bool StorePassword(bool* plain);

    SaverSettingsContext context_;
    SaverSettingsValues values_;  // the members of the data exchange: address, port, password, user, check
    QRadioButton* standard_;
    QRadioButton* custom_;
    QCheckBox* exits_[5];
    QCheckBox* no_update_;
    QCheckBox* mute_;
    QRadioButton* no_proxy_;
    QRadioButton* auto_proxy_;
    QRadioButton* manual_proxy_;
    QLineEdit* address_;
    QLineEdit* port_;
    QCheckBox* use_auth_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* next_update_title_;
    QLabel* next_update_;
    QPushButton* cancel_;
    QPushButton* ok_;
    QWidget* last_tab_stop_ = nullptr;
};

}  // namespace skenvara
