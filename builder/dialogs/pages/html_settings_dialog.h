#pragma once
// The dialog of ShowHTML and HideHTML. For ShowHTML: the page (a file kept in the scene or a URL) and the
// window's place and size, or full screen; for HideHTML only whether what was under the page comes back.
// The caption is the command's type name, "ShowHTML" or "HideHTML".
#include <QDialog>

#include "engine/commands/html_commands.h"
#include "engine/records/display_param.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace skenvara {

class BuilderServices;
class PositionGroup;

class CHtmlSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // Show mode: `display` is the command's window place and size (start x and y the place, end x and y
    // the width and height); the page text goes to the URL or the file field after the command's kind.
    // A page file is read with the services' loader.
    CHtmlSettingsDlg(const BuilderServices& services, const CDisplayParam& display, const CShowHtml& show,
                     QWidget* parent = nullptr);
    // Hide mode.
    CHtmlSettingsDlg(const CDisplayParam& display, const CHideHtml& hide, QWidget* parent = nullptr);

    bool show_mode() const { return show_mode_; }
    const CShowHtml& show_html() const { return show_; }
    const CHideHtml& hide_html() const { return hide_; }
    const CDisplayParam& display() const { return display_; }
    // The page text that the ShowHTML command takes on OK: the URL or the file's display name.
    std::string PageText() const { return show_.is_url ? url_text_ : file_name_; }

    PositionGroup* x_group() const { return x_; }
    PositionGroup* y_group() const { return y_; }
    QLineEdit* width_edit() const { return width_; }
    QLineEdit* height_edit() const { return height_; }
    QCheckBox* fullscreen_box() const { return fullscreen_; }
    QRadioButton* file_radio() const { return file_radio_; }
    QRadioButton* url_radio() const { return url_radio_; }
    QLineEdit* file_edit() const { return file_edit_; }
    QPushButton* browse_button() const { return browse_; }
    QLineEdit* url_edit() const { return url_edit_; }
    QCheckBox* restore_box() const { return restore_; }
    QPushButton* ok_button() const { return ok_; }
    QPushButton* cancel_button() const { return cancel_; }
    // The height of the dialog in show mode, which hide mode shortens.
    int full_height() const { return full_height_; }

    // Loads the page file at `path` as "Browse..." does after the file dialog (public for tests).
    void LoadPageFile(const QString& path);
    void accept() override;

private:
    CHtmlSettingsDlg(const CDisplayParam& display, bool show_mode, QWidget* parent);
    void OpenShowMode();
    void OpenHideMode();
    void ApplyContentRule();
    void ApplyFullscreenRule();
    void Browse();
    bool ReadControls();

    bool show_mode_;
    const BuilderServices* services_ = nullptr;  // show mode only
    CShowHtml show_;
    CHideHtml hide_;
    CDisplayParam display_;
    std::string file_name_;
    std::string url_text_;
    int full_height_ = 0;

    QGroupBox* place_;
    QGroupBox* content_;
    PositionGroup* x_;
    PositionGroup* y_;
    QLineEdit* width_;
    QLineEdit* height_;
    QCheckBox* fullscreen_;
    QRadioButton* file_radio_;
    QRadioButton* url_radio_;
    QLineEdit* file_edit_;
    QPushButton* browse_;
    QLineEdit* url_edit_;
    QCheckBox* restore_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace skenvara
