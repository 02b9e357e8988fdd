/*
 * Draws and edits a colour record: the testing colour in a left circle, the chosen colour in a
 * right one, and their overlap in the colour the mixing mode yields. HitPreview classifies each
 * pixel, RenderMixingPreview paints it by that class, and the dialog redraws the preview when the
 * mixing list or either colour changes. Double-clicking a circle picks that circle's colour and
 * hovering shows its tip. Colours go into the dialog's copy at once, while the mixing mode and the
 * two flags reach it only in Commit.
 */
#include "builder/dialogs/common/colours_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/common/dialog_support.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Tests the centre of pixel p (hence the 0.5) against a circle of radius r centred at (cx, r), so
// both circles share a vertical centre at half the height.
bool InCircle(double cx, double r, QPoint p) {
    const double dx = p.x() + 0.5 - cx;
    const double dy = p.y() + 0.5 - r;
    return dx * dx + dy * dy <= r * r;
}

QRgb ToRgb(ColorRef c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

PreviewArea HitPreview(QSize box, QPoint p) {
    if (!QRect(QPoint(0, 0), box).contains(p)) return PreviewArea::Outside;
    // For the 120 by 64 box r is 32, the left centre is at x 32 and the right at x 88; pixel (60,
    // 32) has centre 60.5, which is 28.5 from one and 27.5 from the other, both within 32, so it
    // is Overlap.
    const double r = box.height() / 2.0;
    const bool left = InCircle(r, r, p);
    const bool right = InCircle(box.width() - r, r, p);
    // Both circles are tested before either alone, so a point inside both becomes Overlap rather
    // than Left.
    if (left && right) return PreviewArea::Overlap;
    if (left) return PreviewArea::Left;
    if (right) return PreviewArea::Right;
    return PreviewArea::Outside;
}

// OR and AND work bit by bit on the packed values, so each channel is combined on its own:
// channels 0xF0 and 0x0F give 0xFF under OR and 0x00 under AND.
ColorRef MixColours(ColorRef testing, ColorRef chosen, int mixing) {
    switch (mixing) {
        case 0:
            return chosen;
        case 1:
            return testing | chosen;
        default:
            return testing & chosen;
    }
}

QImage RenderMixingPreview(QSize box, QColor face, ColorRef testing, ColorRef chosen, int mixing) {
    QImage image(box, QImage::Format_RGB32);
    // The array is indexed by the PreviewArea value, so its order must follow the enum: Outside,
    // Left, Right, Overlap.
    const QRgb colours[] = {face.rgb(), ToRgb(testing), ToRgb(chosen),
                            ToRgb(MixColours(testing, chosen, mixing))};
    for (int y = 0; y < box.height(); ++y) {
        // Format_RGB32 holds one QRgb per pixel, so a scan line can be written as a QRgb array.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < box.width(); ++x)
            row[x] = colours[static_cast<int>(HitPreview(box, QPoint(x, y)))];
    }
    return image;
}

CColoursDlg::CColoursDlg(BuilderServices& services, const CItemColour& colour, const CCommand& owner,
                         QWidget* parent)
    : CommandDialog(owner, parent),
      services_(services),
      mixing_(new QComboBox(this)),
      background_(new QCheckBox(tr("&Background"), this)),
      random_(new QCheckBox(tr("&Random colour"), this)),
      choose_(new QPushButton(tr("&Colour..."), this)),
      preview_(new QLabel(this)) {
    // The dialog edits its own copy; the caller reads colour() after OK.
    colour_.CopyFrom(colour);
    mixing_->addItems({tr("No Mixing"), tr("OR"), tr("AND")});
    preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
    preview_->setMouseTracking(true);
    preview_->installEventFilter(this);

    auto* grid = new QGridLayout;
    auto* mixing_label = new QLabel(tr("Mixing"), this);
    mixing_label->setBuddy(mixing_);
    grid->addWidget(mixing_label, 0, 0);
    grid->addWidget(mixing_, 0, 1);
    grid->addWidget(background_, 1, 0, 1, 2);
    grid->addWidget(random_, 2, 0, 1, 2);
    grid->addWidget(preview_, 0, 2, 3, 1);
    grid->addWidget(choose_, 3, 2);
    content()->addLayout(grid);

    // A stored mixing outside 0..2 is shown as AND, the mode MixColours applies to such a value
    // anyway.
    mixing_->setCurrentIndex(colour_.mixing >= 0 && colour_.mixing <= 2 ? colour_.mixing : 2);
    background_->setChecked(colour_.background != 0);
    random_->setChecked(colour_.random != 0);

    // Cls has a label of its own and takes no background or mixing; Line disables the same two
    // controls but is captioned with the fixed "Colours".
    const CommandType type = owner.GetType();
    if (type == kCmdCls) {
        AddCommentButton(&colour_.label);
        background_->setEnabled(false);
        mixing_->setEnabled(false);
        SetCaption(colour_.label.text);
    } else {
        SetCaption("Colours");
        if (type == kCmdLine) {
            background_->setEnabled(false);
            mixing_->setEnabled(false);
        }
    }
    // Only the mixing list triggers a redraw, as the checkboxes do not change the preview.
    connect(mixing_, &QComboBox::currentIndexChanged, this, &CColoursDlg::Redraw);
    connect(choose_, &QPushButton::clicked, this, &CColoursDlg::ChooseChosenColour);
    Redraw();
}

QImage CColoursDlg::preview_image() const {
    // The testing colour is second_colour and the chosen colour is colour.
    return RenderMixingPreview(preview_->size(), palette().color(QPalette::Window), colour_.second_colour,
                               colour_.colour, mixing_->currentIndex());
}

void CColoursDlg::Redraw() {
    preview_->setPixmap(QPixmap::fromImage(preview_image()));
}

void CColoursDlg::ChooseChosenColour() {
    const std::optional<ColorRef> c = ChooseColour(services_, colour_.colour, this);
    if (!c) return;
    colour_.colour = *c;
    Redraw();
    // After the colour picker, the default and the focus go back to OK so Enter accepts.
    RestoreDefaultButton(choose_, ok_button());
}

void CColoursDlg::ChooseTestingColour() {
    const std::optional<ColorRef> c = ChooseColour(services_, colour_.second_colour, this);
    if (!c) return;
    colour_.second_colour = *c;
    Redraw();
}

bool CColoursDlg::eventFilter(QObject* watched, QEvent* event) {
    // Events on any other watched widget go to the base filter.
    if (watched != preview_) return CommandDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        const PreviewArea area = HitPreview(preview_->size(), p);
        if (area == PreviewArea::Right) ChooseChosenColour();
        if (area == PreviewArea::Left) ChooseTestingColour();
        // The double-click is consumed even outside the circles or in the overlap, where it
        // changes nothing.
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const PreviewArea area = HitPreview(preview_->size(), help->pos());
        if (area == PreviewArea::Left || area == PreviewArea::Right)
            QToolTip::showText(help->globalPos(),
                               BuilderString(area == PreviewArea::Left ? strings::builder::kTestingColourTip
                                                                       : strings::builder::kChosenColourTip),
                               preview_);
        else
            QToolTip::hideText();
        // Returning true stops the label's own tooltip handling; outside the two circles any shown
        // tip is hidden.
        return true;
    }
    return CommandDialog::eventFilter(watched, event);
}

bool CColoursDlg::Commit() {
    // Commit never refuses: the list holds three entries, so its index is 0..2, and the flags are
    // stored as 0 or 1.
    colour_.mixing = mixing_->currentIndex();
    colour_.background = background_->isChecked() ? 1 : 0;
    colour_.random = random_->isChecked() ? 1 : 0;
    return true;
}

}  // namespace skenvara
