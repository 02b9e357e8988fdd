#pragma once
// The Options dialog: the editor's preferences on a copy of the options, a few of the builder's profile
// values, and the custom logo and icon that the make step puts into every screen saver. The logo and icon
// choices take effect at once, also when the dialog is then cancelled; everything else only on OK, and
// only once every field has passed its check.
#include <QDialog>
#include <functional>
#include <memory>

#include "engine/scene/builder_options.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace skenvara {

class ArrowField;
class BuilderServices;
class BuilderSettings;
class CImagePreviewCtrl;
class CImageText;

class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    COptionsDlg(BuilderServices& services, const CBuilderOptions& options, QWidget* parent = nullptr);
    ~COptionsDlg() override;

    // The options as the dialog leaves them (meaningful after OK).
    const CBuilderOptions& options() const { return options_; }

    void accept() override;
    // The two Browse buttons after their file dialog.
    void TakeLogoFile(const QString& path);
    void TakeIconFile(const QString& path);

    QLineEdit* tab_size_field() const { return tab_size_; }
    QLineEdit* scroll_time_field() const { return scroll_time_; }
    ArrowField* beep_field() const { return beep_; }
    QLineEdit* image_limit_field() const { return image_limit_; }
    QCheckBox* soft_dragging_box() const { return soft_dragging_; }
    QCheckBox* drag_colour_box() const { return drag_colour_; }
    QCheckBox* clipboard_box() const { return clipboard_; }
    QCheckBox* show_goto_box() const { return show_goto_; }
    QCheckBox* scr_settings_box() const { return scr_settings_; }
    QListWidget* text_rows() const { return rows_; }
    QPushButton* font_button() const { return font_; }
    QCheckBox* use_logo_box() const { return use_logo_; }
    QCheckBox* use_icon_box() const { return use_icon_; }
    QLabel* default_logo() const { return default_logo_; }
    CImagePreviewCtrl* logo_preview() const { return logo_preview_; }
    const CImageText& logo() const { return *logo_; }

private:
    BuilderSettings& Settings() const;
    // The controls by group: the editing fields and boxes (a column), the row fonts, the icon, the logo.
    void BuildControls();
    QLayout* BuildEditorColumn();
    QGroupBox* BuildRowsGroup();
    QGroupBox* BuildIconGroup();
    QGroupBox* BuildLogoGroup();
    void FillControls();
    void ApplySoftDraggingRule();
    void UpdateFontButtonText();
    void EditRow();
    void StepBeep(bool up);
    void RoundBeepField();
    void ShowLogo(bool custom);
    bool LoadIcon();
    void BrowseLogo();
    void BrowseIcon();

    BuilderServices& services_;
    CBuilderOptions options_;
    std::unique_ptr<CImageText> logo_;
    QLineEdit* tab_size_;
    QLineEdit* scroll_time_;
    ArrowField* beep_;
    QLineEdit* image_limit_;
    QCheckBox* auto_start_;
    QCheckBox* show_toolbar_;
    QCheckBox* splash_;
    QCheckBox* show_goto_;
    QCheckBox* save_before_preview_;
    QCheckBox* clipboard_;
    QCheckBox* soft_dragging_;
    QCheckBox* drag_colour_;
    QCheckBox* scr_settings_;
    QListWidget* rows_;
    QPushButton* font_;
    QLabel* icon_;
    QCheckBox* use_icon_;
    QLabel* default_logo_;
    CImagePreviewCtrl* logo_preview_;
    QCheckBox* use_logo_;
};

}  // namespace skenvara
