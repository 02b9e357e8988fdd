#pragma once
// The font chooser of the Image/Text dialog: face, size in points (kept as a pixel height), bold, italic,
// underline, strikeout and the text colour, with a sample. The toolkit's font dialog has no colour. A hook
// lets tests answer it.
#include <QDialog>
#include <functional>
#include <optional>

#include "platform/canvas/colour.h"
#include "platform/log_font.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace skenvara {

class BuilderServices;

struct FontChoice {
    LogFont font;
    ColorRef colour = 0;
};

class FontColourDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPixelHeight = 500;

    FontColourDialog(BuilderServices& services, const FontChoice& initial, QWidget* parent = nullptr);
    // The initial font with what the user changed; untouched fields keep their stored bytes.
    FontChoice choice() const;

    QComboBox* face_list() const { return face_; }
    QSpinBox* height_box() const { return height_; }
    QCheckBox* bold_box() const { return bold_; }
    QPushButton* colour_button() const { return colour_button_; }
    QLabel* sample() const { return sample_; }

private:
    // The controls from the font, their places (with the buttons below), their signals.
    void FillControls();
    void LayOut(QDialogButtonBox* buttons);
    void ConnectControls();
    void UpdateSample();

    BuilderServices& services_;
    FontChoice initial_;
    QFont font_;
    ColorRef colour_;
    QComboBox* face_;
    QSpinBox* height_;
    QCheckBox* bold_;
    QCheckBox* italic_;
    QCheckBox* underline_;
    QCheckBox* strike_out_;
    QPushButton* colour_button_;
    QLabel* sample_;
};

// Picks a font and text colour starting at `initial` (in the services' chooser, or FontColourDialog);
// nullopt when the user cancels.
std::optional<FontChoice> ChooseFont(BuilderServices& services, const FontChoice& initial, QWidget* parent);

}  // namespace skenvara
