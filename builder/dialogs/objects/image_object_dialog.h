#pragma once
// The Image/Text dialog: a picture (a file read into the scene, or a snapshot of the desktop or the
// wallpaper) or a text with its font, colours, justification and background, each with an optional web
// address for the Internet files.
#include <array>
#include <string>

#include "builder/dialogs/common/command_dialog.h"
#include "builder/dialogs/common/picture_sources.h"
#include "engine/commands/image_text.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace skenvara {

class BuilderServices;

class CImagePreviewCtrl;
class CToggleButton;
struct ImageDialogState;

class CImageObjectDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr size_t kMaxTextChars = 5000;

    CImageObjectDlg(BuilderServices& services, const CImageText& item, QWidget* parent = nullptr);
    // The edited copy (its URL set on OK).
    const CImageText& item() const { return item_; }

    QPushButton* set_image_button() const { return set_image_; }
    QPushButton* desktop_button() const { return desktop_; }
    QPushButton* wallpaper_button() const { return wallpaper_; }
    QLineEdit* name_edit() const { return name_; }
    QLineEdit* width_edit() const { return width_; }
    QLineEdit* height_edit() const { return height_; }
    QCheckBox* full_screen_box() const { return full_screen_; }
    QCheckBox* keep_aspect_box() const { return keep_aspect_; }
    QLineEdit* image_url_edit() const { return image_url_edit_; }
    CImagePreviewCtrl* preview() const { return preview_; }
    CToggleButton* text_toggle() const { return set_text_; }
    QPlainTextEdit* text_edit() const { return text_; }
    QPushButton* font_button() const { return font_; }
    QRadioButton* transparent_radio() const { return transparent_; }
    QRadioButton* your_radio() const { return your_; }
    QPushButton* colour_button() const { return colour_; }
    QLineEdit* text_url_edit() const { return text_url_edit_; }

    // What the buttons do, callable by tests where a file dialog stands between.
    void LoadImageFromFile(const std::string& path);
    void TakeSnapshotPicture(Snapshot kind);

protected:
    bool Commit() override;

private:
    void BuildLayout();
    void ReadControls();
    void FillControls();
    ImageDialogState State() const;
    void ApplyEnabled();
    void ApplyModeRule();
    // What the mode rule does once the controls hold the copy: enabling, text look, focus and preview.
    void ShowMode();
    void ApplyTextLook();
    void Redraw();
    void TakePicture(CImageText& loaded, int source);

    void ChooseImageFile();
    void ChooseFontAndColour();
    void ChooseBackgroundColour();

    BuilderServices& services_;
    CImageText item_;
    std::string image_url_;
    std::string text_url_;
    bool filling_ = false;
    bool text_edited_ = false;

    QPushButton* set_image_;
    QPushButton* desktop_;
    QPushButton* wallpaper_;
    QLineEdit* name_;
    QLineEdit* width_;
    QLineEdit* height_;
    QCheckBox* full_screen_;
    QCheckBox* keep_aspect_;
    std::array<QWidget*, 2> image_url_parts_{};
    QLineEdit* image_url_edit_;
    CImagePreviewCtrl* preview_;
    QLabel* caption_;
    CToggleButton* set_text_;
    QPlainTextEdit* text_;
    QPushButton* font_;
    std::array<QToolButton*, 3> justify_{};
    QRadioButton* transparent_;
    QRadioButton* your_;
    QPushButton* colour_;
    std::array<QWidget*, 2> text_url_parts_{};
    QLineEdit* text_url_edit_;
};

}  // namespace skenvara
