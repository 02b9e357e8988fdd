/*
 * A modal dialog that edits a QFont copy of the stored LogFont and a separate text colour, and
 * hands both back through choice(). The constructor fills the controls from the font and lays them
 * out. Only then does it connect their signals, so filling does not write back into font_. Each
 * handler changes one property of font_ or colour_ and redraws the sample. ChooseFont runs the
 * dialog unless the services supply their own chooser.
 */
#include "builder/dialogs/common/font_colour_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "builder/controls/font_points.h"
#include "builder/controls/qt_font_colour.h"
#include "builder/dialogs/common/dialog_support.h"

namespace skenvara {
// initial_ stays untouched so that choice() can hand the stored LogFont back alongside the edited
// font.
FontColourDialog::FontColourDialog(BuilderServices& services, const FontChoice& initial, QWidget* parent)
    : QDialog(parent),
      services_(services),
      initial_(initial),
      font_(QFontFromLogFont(initial.font)),
      colour_(initial.colour),
      face_(new QComboBox(this)),
      height_(new QSpinBox(this)),
      bold_(new QCheckBox(tr("&Bold"), this)),
      italic_(new QCheckBox(tr("&Italic"), this)),
      underline_(new QCheckBox(tr("&Underline"), this)),
      strike_out_(new QCheckBox(tr("Stri&keout"), this)),
      colour_button_(new QPushButton(tr("&Colour..."), this)),
      sample_(new QLabel(tr("AaBbYyZz"), this)) {
    setWindowTitle(tr("Font"));
    setModal(true);
    FillControls();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    LayOut(buttons);
    // Connecting after FillControls matters: otherwise setValue and setChecked there would fire
    // the handlers and rewrite font_, for example turning a stored DemiBold weight into Bold.
    ConnectControls();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No handler ran during filling, so the sample is drawn once here from the initial font and
    // colour.
    UpdateSample();
}

void FontColourDialog::FillControls() {
    // A stored face that this machine lacks stays listed and chosen, so that OK does not swap it.
    QStringList faces = QFontDatabase::families();
    if (!faces.contains(font_.family())) faces.prepend(font_.family());
    face_->addItems(faces);
    face_->setCurrentText(font_.family());
    // Sizes in points, as the wizard reports them; the stored height stays in pixels.
    height_->setRange(1, PointsFromPixels(kMaxPixelHeight));
    height_->setSuffix(tr(" pt"));
    // QFontInfo gives the pixel size of the font actually matched, which is clamped into 1..500
    // before conversion so that the value lies inside the spin box range.
    height_->setValue(PointsFromPixels(std::clamp(QFontInfo(font_).pixelSize(), 1, kMaxPixelHeight)));
    // Any weight from DemiBold up shows as bold; toggling the box then writes only Bold or Normal.
    bold_->setChecked(font_.weight() >= QFont::DemiBold);
    italic_->setChecked(font_.italic());
    underline_->setChecked(font_.underline());
    strike_out_->setChecked(font_.strikeOut());
}

void FontColourDialog::LayOut(QDialogButtonBox* buttons) {
    auto* grid = new QGridLayout;
    auto* face_label = new QLabel(tr("&Font:"), this);
    face_label->setBuddy(face_);
    auto* height_label = new QLabel(tr("&Size:"), this);
    height_label->setBuddy(height_);
    grid->addWidget(face_label, 0, 0);
    grid->addWidget(face_, 0, 1);
    grid->addWidget(height_label, 1, 0);
    grid->addWidget(height_, 1, 1);
    auto* effects = new QGroupBox(tr("Effects"), this);
    auto* effects_grid = new QGridLayout(effects);
    effects_grid->addWidget(bold_, 0, 0);
    effects_grid->addWidget(italic_, 0, 1);
    effects_grid->addWidget(underline_, 1, 0);
    effects_grid->addWidget(strike_out_, 1, 1);
    effects_grid->addWidget(colour_button_, 2, 0);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(220, 60);
    sample_->setFrameShape(QFrame::StyledPanel);
    sample_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(effects);
    column->addWidget(sample_);
    column->addWidget(buttons);
}

void FontColourDialog::ConnectControls() {
    // Only what the user touches changes the font; the rest keeps the stored description.
    connect(face_, &QComboBox::textActivated, this, [this](const QString& face) {
        font_.setFamily(face);
        UpdateSample();
    });
    connect(height_, &QSpinBox::valueChanged, this, [this](int points) {
        // The chosen points are stored on font_ as a pixel height.
        font_.setPixelSize(PixelsFromPoints(points));
        UpdateSample();
    });
    connect(bold_, &QCheckBox::toggled, this, [this](bool on) {
        font_.setWeight(on ? QFont::Bold : QFont::Normal);
        UpdateSample();
    });
    connect(italic_, &QCheckBox::toggled, this, [this](bool on) {
        font_.setItalic(on);
        UpdateSample();
    });
    connect(underline_, &QCheckBox::toggled, this, [this](bool on) {
        font_.setUnderline(on);
        UpdateSample();
    });
    connect(strike_out_, &QCheckBox::toggled, this, [this](bool on) {
        font_.setStrikeOut(on);
        UpdateSample();
    });
    connect(colour_button_, &QPushButton::clicked, this, [this] {
        // A cancelled chooser returns nullopt, which leaves colour_ and the sample as they were.
        if (const std::optional<ColorRef> c = ChooseColour(services_, colour_, this)) {
            colour_ = *c;
            UpdateSample();
        }
    });
}

FontChoice FontColourDialog::choice() const {
    return {LogFontFromQFont(font_, initial_.font), colour_};
}

void FontColourDialog::UpdateSample() {
    sample_->setFont(font_);
    QPalette palette = sample_->palette();
    // The colour reaches the sample only through the WindowText role of its palette; the label's
    // font shows the rest.
    palette.setColor(QPalette::WindowText, QColorFromColorRef(colour_));
    sample_->setPalette(palette);
}

std::optional<FontChoice> ChooseFont(BuilderServices& services, const FontChoice& initial, QWidget* parent) {
    // When services.choose_font is set, it answers in place of the dialog, which is then never
    // built.
    if (const FontChooser& choose = services.choose_font) return choose(initial, parent);
    FontColourDialog dialog(services, initial, parent);
    // Anything but Accepted, such as closing the window, counts as a cancel.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

}  // namespace skenvara
