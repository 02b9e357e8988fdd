#pragma once
// The colour dialog: the chosen colour, the testing colour it is tried on, the mixing mode and the
// background and random flags, with a preview of two overlapping circles whose overlap shows the mixing.
#include <QImage>

#include "builder/dialogs/common/command_dialog.h"
#include "engine/records/item_colour.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace skenvara {

class BuilderServices;

enum class PreviewArea { Outside, Left, Right, Overlap };

// Where `p` lies in a preview box of `box`: the left circle (diameter = box height, touching the left
// edge, filled with the testing colour), the right one (touching the right edge, the chosen colour), their
// overlap, or outside both.
PreviewArea HitPreview(QSize box, QPoint p);
// The testing colour combined with the chosen one: copy (0), OR (1) or AND (any other mode).
ColorRef MixColours(ColorRef testing, ColorRef chosen, int mixing);
// The whole preview: `face` around the circles, each circle in its colour, the overlap mixed.
QImage RenderMixingPreview(QSize box, QColor face, ColorRef testing, ColorRef chosen, int mixing);

class CColoursDlg : public CommandDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewWidth = 120;
    static constexpr int kPreviewHeight = 64;

    CColoursDlg(BuilderServices& services, const CItemColour& colour, const CCommand& owner,
                QWidget* parent = nullptr);
    const CItemColour& colour() const { return colour_; }

    QComboBox* mixing_list() const { return mixing_; }
    QCheckBox* background_box() const { return background_; }
    QCheckBox* random_box() const { return random_; }
    QPushButton* colour_button() const { return choose_; }
    QLabel* preview() const { return preview_; }
    // The preview as it is drawn now.
    QImage preview_image() const;

protected:
    bool Commit() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseChosenColour();
    void ChooseTestingColour();
    void Redraw();

    BuilderServices& services_;
    CItemColour colour_;
    QComboBox* mixing_;
    QCheckBox* background_;
    QCheckBox* random_;
    QPushButton* choose_;
    QLabel* preview_;
};

}  // namespace skenvara
