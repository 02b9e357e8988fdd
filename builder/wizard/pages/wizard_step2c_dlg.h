#pragma once
// The wizard's text page: the text messages that step 3 turns into text sequences, each with its colours,
// background mode, font and optional URL. The page takes the record's texts for its visit and gives them
// back when it closes: on Next only those that hold text, on Previous all, on Cancel those it found less
// the ones removed here.
#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "builder/wizard/wizard_settings.h"
#include "platform/log_font.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace skenvara {

class BuilderServices;

class CImagePreviewCtrl;

// The font labels' texts: the pixel height in points (-height x 54 / 72, rounded as MulDiv rounds) and
// the style by weight and slant.
QString WizardFontSizeText(const LogFont& font);
QString WizardFontStyleText(const LogFont& font);

class CWizardStep2CDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 5000;
    static constexpr int kLineTextLength = 54;

    CWizardStep2CDlg(BuilderServices& services, WizardMakeSettings& settings, QWidget* parent = nullptr);
    // A page destroyed without closing gives the texts back as Cancel does.
    ~CWizardStep2CDlg() override;

    // Cancel, Esc and the close box: the question, then the end with kWizardCancel on Yes.
    void reject() override;

    QPlainTextEdit* text_edit() const { return text_; }
    QListWidget* list() const { return list_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* remove_button() const { return remove_; }
    QPushButton* font_button() const { return font_; }
    QRadioButton* transparent_radio() const { return transparent_; }
    QRadioButton* your_radio() const { return your_; }
    QPushButton* colour_button() const { return colour_; }
    QLineEdit* url_edit() const { return url_; }
    QLabel* font_name_label() const { return font_name_; }
    QLabel* font_style_label() const { return font_style_; }
    QLabel* font_size_label() const { return font_size_; }
    CImagePreviewCtrl* preview() const { return preview_; }
    QPushButton* next_button() const { return next_; }
    QPushButton* previous_button() const { return previous_; }
    QPushButton* cancel_button() const { return cancel_; }
    QPushButton* help_button() const { return help_; }

    // The text being edited (null only while the page closes).
    const CImageText* current() const { return current_ < texts_.size() ? texts_[current_].get() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    // Appends a white text on opaque black in the default font, for typing, with Add and Remove disabled.
    void AddDefaultText();
    void AddText(std::unique_ptr<CImageText> text);
    // Shows the current text in every control; a white text on a transparent background turns black.
    void ShowCurrent();
    // Refreshes what depends on the current text's look: the box's font and colours, the labels, the
    // preview and its list line.
    void ShowLook();
    void OnTextEdited();
    void OnSelectionChanged();
    void OnAdd();
    void OnRemove();
    void OnChangeFont();
    void OnChooseColour();
    void OnBackgroundMode(bool opaque);
    // Gives the texts back to the record as `result` says, and closes with it.
    void Finish(int result);
    void GiveBack(int result);

    BuilderServices& services_;
    WizardMakeSettings& settings_;
    std::vector<std::unique_ptr<CImageText>> texts_;
    std::vector<const CImageText*> found_;  // the record's texts when the page opened
    size_t current_ = 0;
    bool filling_ = false;
    bool given_back_ = false;

    QPlainTextEdit* text_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* font_;
    QRadioButton* transparent_;
    QRadioButton* your_;
    QPushButton* colour_;
    CImagePreviewCtrl* preview_;
    QLabel* preview_size_;
    QLabel* font_name_;
    QLabel* font_style_;
    QLabel* font_size_;
    QLineEdit* url_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* cancel_;
    QPushButton* help_;
};

}  // namespace skenvara
