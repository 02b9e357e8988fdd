/*
 * Edits a private copy of the builder options together with a few profile settings, and takes a
 * custom logo and icon. The constructor builds every control and then fills it from the copy and
 * the settings. The logo and icon go through ChooseCustomLogo and ChooseCustomIcon and write their
 * settings at once. accept checks three number fields and then writes everything else, after which
 * options() gives the result. The text list holds three font rows, plus a fourth colour row while
 * soft dragging is off.
 */
#include "builder/options/options_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "builder/controls/builder_string.h"
#include "builder/controls/file_dialog_ex.h"
#include "builder/controls/image_preview_ctrl.h"
#include "builder/dialogs/common/arrow_field.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"
#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/options/custom_art_choice.h"
#include "builder/options/options_rules.h"
#include "builder/profile/builder_services.h"
#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "make/custom_art.h"
#include "platform/util/special_folders.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// Index of the "Drag colour" row. It equals the number of font rows, so a count of 3 means that
// row has been removed.
constexpr int kDragColourRow = 3;
// Upper bounds used by accept; every checked field has a lower bound of 0.
constexpr int kMaxTabSize = 100, kMaxScrollTime = 500;

// An empty result means the user cancelled or picked nothing, and callers then do nothing.
QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, const QString& folder) {
    CFileDialogEx dialog(false, true, parent);
    dialog.setWindowTitle(title);
    dialog.setNameFilter(filter);
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void ShowMessage(const QString& text, MessageIcon icon) {
    GetNotifier().MessageBox(text.toStdString(), icon, MessageButtons::Ok);
}

QCheckBox* Box(const QString& text, QWidget* parent) {
    return new QCheckBox(text, parent);
}

}  // namespace

// logo_ starts as an empty CImageText, so logo() can be called even when no custom logo is shown.
// FillControls must follow BuildControls because it writes into the controls.
COptionsDlg::COptionsDlg(BuilderServices& services, const CBuilderOptions& options, QWidget* parent)
    : QDialog(parent), services_(services), options_(options), logo_(std::make_unique<CImageText>()) {
    setWindowTitle(tr("Options"));
    BuildControls();
    FillControls();
}

COptionsDlg::~COptionsDlg() = default;

BuilderSettings& COptionsDlg::Settings() const {
    return services_.settings();
}

// The editor column sits on the left and the text, icon and logo groups are stacked on the right.
// OK goes to the accept override, which may keep the dialog open.
void COptionsDlg::BuildControls() {
    auto* top = new QHBoxLayout;
    top->addLayout(BuildEditorColumn());
    auto* right = new QVBoxLayout;
    right->addWidget(BuildRowsGroup());
    right->addWidget(BuildIconGroup());
    right->addWidget(BuildLogoGroup());
    top->addLayout(right);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QLayout* COptionsDlg::BuildEditorColumn() {
    tab_size_ = new QLineEdit(this);
    scroll_time_ = new QLineEdit(this);
    beep_ = new ArrowField(this);
    image_limit_ = new QLineEdit(this);
    auto_start_ = Box(tr("Preview &auto start"), this);
    show_toolbar_ = Box(tr("Show preview t&oolbar"), this);
    splash_ = Box(tr("Splas&h"), this);
    show_goto_ = Box(tr("Show &Go To folder dialog"), this);
    save_before_preview_ = Box(tr("Save before &preview"), this);
    clipboard_ = Box(tr("Delete clipboa&rd data on exit"), this);
    // Three states for clipboard_on_exit values 0, 1 and 2; FillControls and accept map between
    // them.
    clipboard_->setTristate(true);
    soft_dragging_ = Box(tr("&Soft dragging"), this);
    drag_colour_ = Box(tr("&Drag colour"), this);
    scr_settings_ = Box(tr("Make SCR without settings"), this);

    auto* fields = new QFormLayout;
    // A row whose field is a layout gets no buddy from the form, so its label's shortcut is set here.
    auto add_row = [this, fields](const QString& text, QWidget* field, const QString& unit) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(new QLabel(unit, this));
        fields->addRow(label, row);
    };
    add_row(tr("&Tab size:"), tab_size_, tr("space(s)"));
    add_row(tr("Scro&ll time:"), scroll_time_, tr("ms"));
    add_row(tr("&Beep on Wait:"), beep_, tr("ms"));
    add_row(tr("Limit for Add Folder command:"), image_limit_, tr("images"));
    auto* column = new QVBoxLayout;
    column->addLayout(fields);
    for (QCheckBox* b : {auto_start_, show_toolbar_, splash_, show_goto_, save_before_preview_, clipboard_,
                         soft_dragging_, drag_colour_, scr_settings_})
        column->addWidget(b);
    // The fields and boxes stay together at the top; the room the right column adds is left below them.
    column->addStretch(1);

    // The arrows step the beep value; typed text is rounded once editing ends.
    connect(beep_, &ArrowField::stepped, this, &COptionsDlg::StepBeep);
    connect(beep_->edit(), &QLineEdit::editingFinished, this, &COptionsDlg::RoundBeepField);
    // clicked fires only on user clicks, not on setChecked, so FillControls calls the rule itself.
    connect(soft_dragging_, &QCheckBox::clicked, this, &COptionsDlg::ApplySoftDraggingRule);
    return column;
}

QGroupBox* COptionsDlg::BuildRowsGroup() {
    rows_ = new QListWidget(this);
    font_ = new QPushButton(this);
    auto* group = new QGroupBox(tr("Te&xt"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(rows_);
    layout->addWidget(font_);
    connect(rows_, &QListWidget::currentRowChanged, this, &COptionsDlg::UpdateFontButtonText);
    connect(rows_, &QListWidget::itemDoubleClicked, this, &COptionsDlg::EditRow);
    connect(font_, &QPushButton::clicked, this, &COptionsDlg::EditRow);
    return group;
}

QGroupBox* COptionsDlg::BuildIconGroup() {
    icon_ = new QLabel(this);
    icon_->setFixedSize(32, 32);
    use_icon_ = Box(tr("Use custom icon"), this);
    auto* browse = new QPushButton(tr("Browse for icon"), this);
    auto* group = new QGroupBox(tr("Screen saver icon"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(icon_);
    layout->addWidget(browse);
    layout->addWidget(use_icon_);
    connect(browse, &QPushButton::clicked, this, &COptionsDlg::BrowseIcon);
    // This setting is written at once, so Cancel does not undo it.
    connect(use_icon_, &QCheckBox::clicked, this,
            [this](bool on) { Settings().Set(setting::kCustomIcon, on ? 1 : 0); });
    return group;
}

QGroupBox* COptionsDlg::BuildLogoGroup() {
    default_logo_ = new QLabel(tr("Skenvara"), this);
    default_logo_->setAlignment(Qt::AlignCenter);
    default_logo_->setFrameShape(QFrame::Box);
    default_logo_->setFixedSize(96, 112);
    logo_preview_ = new CImagePreviewCtrl(this);
    logo_preview_->setFixedSize(96, 112);
    logo_preview_->SetFitToBox(true);
    use_logo_ = Box(tr("Use custom logo"), this);
    auto* browse = new QPushButton(tr("Browse for logo"), this);
    auto* group = new QGroupBox(tr("Logo Image (for Display - Screen Saver dialog)"), this);
    auto* layout = new QGridLayout(group);
    // The default logo and the preview share one cell spanning rows 0 to 3; ShowLogo keeps one of
    // them visible.
    layout->addWidget(default_logo_, 0, 0, 4, 1);
    layout->addWidget(logo_preview_, 0, 0, 4, 1);
    layout->addWidget(new QLabel(tr("Required image parameters:"), this), 0, 1);
    layout->addWidget(new QLabel(tr("- 96 x 112 pixels"), this), 1, 1);
    layout->addWidget(new QLabel(tr("- 256 colors, BMP format"), this), 2, 1);
    layout->addWidget(browse, 3, 1);
    layout->addWidget(use_logo_, 4, 1);
    connect(browse, &QPushButton::clicked, this, &COptionsDlg::BrowseLogo);
    connect(use_logo_, &QCheckBox::clicked, this,
            [this](bool on) { Settings().Set(setting::kCustomImage, on ? 1 : 0); });
    return group;
}

void COptionsDlg::FillControls() {
    tab_size_->setText(QString::number(options_.tab_size));
    scroll_time_->setText(QString::number(options_.scroll_time));
    beep_->edit()->setText(QString::fromStdString(BeepText(options_.beep_interval)));
    // Rows 0, 1 and 2 stand for the normal, comment and disabled fonts in EditRow.
    rows_->addItems({tr("Normal"), tr("Comment"), tr("Disable")});
    rows_->setCurrentRow(0);
    drag_colour_->setChecked(options_.drag_colour_flag != 0);
    soft_dragging_->setChecked(options_.soft_dragging != 0);
    // Values outside 0 to 2 show as unchecked: for example, 5 gives Unchecked and 2 gives
    // PartiallyChecked.
    const Qt::CheckState clip[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    clipboard_->setCheckState(
        clip[options_.clipboard_on_exit >= 0 && options_.clipboard_on_exit <= 2 ? options_.clipboard_on_exit
                                                                                : 0]);
    save_before_preview_->setChecked(options_.save_before_preview != 0);
    show_toolbar_->setChecked(options_.show_preview_toolbar != 0);
    auto_start_->setChecked(options_.preview_auto_start != 0);
    splash_->setChecked(options_.splash != 0);
    // Drops the Drag colour row and disables its box when soft dragging is already on.
    ApplySoftDraggingRule();

    // The logo the make step will use: the custom one only while it is on and its file fits.
    ByteBuffer custom_logo;
    const bool logo = Settings().Get(setting::kCustomImage) != 0 && ReadCustomLogo(custom_logo, nullptr);
    ShowLogo(logo);
    if (logo) logo_preview_->LoadAndShow(*logo_, CustomLogoPath());
    // The box is enabled only while a custom logo is in use, so it cannot be turned on again until
    // Browse takes a new file.
    use_logo_->setChecked(logo);
    use_logo_->setEnabled(logo);

    // Short-circuit order means LoadIcon, which also sets the shown pixmap, runs only when the
    // setting is on and the file exists.
    const bool icon = Settings().Get(setting::kCustomIcon) != 0 &&
                      QFileInfo::exists(QString::fromStdString(CustomIconPath())) && LoadIcon();
    use_icon_->setChecked(icon);
    use_icon_->setEnabled(icon);

    show_goto_->setChecked(Settings().Get(setting::kShowGotoDlg) != 0);
    // The image limit is kept in the profile settings, not in the options copy.
    image_limit_->setText(QString::number(Settings().Get(setting::kImageLimit)));
    scr_settings_->setChecked(Settings().Get(setting::kScrSettings) != 0);
}

// Example: with four rows and the box checked, row 3 is deleted and row 0 selected, since the
// removed row may have been current. Unchecking with three rows puts it back. The count tests make
// a second call in the same state do nothing.
void COptionsDlg::ApplySoftDraggingRule() {
    const bool soft = soft_dragging_->isChecked();
    if (soft && rows_->count() > kDragColourRow) {
        delete rows_->takeItem(kDragColourRow);
        rows_->setCurrentRow(0);
    } else if (!soft && rows_->count() == kDragColourRow) {
        rows_->insertItem(kDragColourRow, tr("Drag colour"));
    }
    drag_colour_->setEnabled(!soft);
    UpdateFontButtonText();
}

void COptionsDlg::UpdateFontButtonText() {
    const QString dots = BuilderString(strings::builder::kEllipsis);
    // Row 3 offers a colour only; the other rows offer a font and its colour.
    font_->setText((rows_->currentRow() == kDragColourRow ? tr("&Colour") : tr("&Font")) + dots);
}

// Row 3 chooses only drag_colour. Rows 0 to 2 choose a font and colour as a pair, and a current
// row of -1 does nothing. Changes reach only options_, so Cancel discards them.
void COptionsDlg::EditRow() {
    const int row = rows_->currentRow();
    if (row == kDragColourRow) {
        if (auto colour = ChooseColour(services_, options_.drag_colour, this)) options_.drag_colour = *colour;
        return;
    }
    LogFont* fonts[] = {&options_.normal_font, &options_.comment_font, &options_.disabled_font};
    ColorRef* colours[] = {&options_.normal_colour, &options_.comment_colour, &options_.disabled_colour};
    if (row < 0 || row > 2) return;
    if (auto chosen = ChooseFont(services_, {*fonts[row], *colours[row]}, this)) {
        *fonts[row] = chosen->font;
        *colours[row] = chosen->colour;
    }
}

void COptionsDlg::StepBeep(bool up) {
    // Unreadable text goes to ParseFieldInteger as it is, and the step size comes from
    // options_.WaitSliceMs().
    const int64_t value = ParseFieldInteger(beep_->edit()->text().toStdString());
    beep_->edit()->setText(
        QString::fromStdString(BeepText(skenvara::StepBeep(value, options_.WaitSliceMs(), up))));
}

void COptionsDlg::RoundBeepField() {
    const int64_t value = ParseFieldInteger(beep_->edit()->text().toStdString());
    // accept also calls this first, so the stored beep interval is always the rounded one.
    beep_->edit()->setText(QString::fromStdString(BeepText(RoundBeep(value, options_.WaitSliceMs()))));
}

void COptionsDlg::ShowLogo(bool custom) {
    default_logo_->setVisible(!custom);
    logo_preview_->setVisible(custom);
}

// Reads the copied file at CustomIconPath, not the file the user picked. On failure icon_ keeps
// whatever it showed before.
bool COptionsDlg::LoadIcon() {
    const QPixmap pixmap = QIcon(QString::fromStdString(CustomIconPath())).pixmap(32, 32);
    if (pixmap.isNull()) return false;
    icon_->setPixmap(pixmap);
    return true;
}

void COptionsDlg::BrowseLogo() {
    const QString path = ChooseFile(this, tr("New Image"), tr("Bitmaps 96x112, 256 colours  (.bmp) (*.bmp)"),
                                    Settings().Folder(setting::kCustomImagePath));
    if (!path.isEmpty()) TakeLogoFile(path);
}

void COptionsDlg::BrowseIcon() {
    const QString path = ChooseFile(this, tr("Choose screen saver icon"), tr("Icon  (.ico) (*.ico)"),
                                    Settings().Folder(setting::kCustomIconPath));
    if (!path.isEmpty()) TakeIconFile(path);
}

void COptionsDlg::TakeLogoFile(const QString& path) {
    // The folder is remembered before the file is checked, so a refused file still changes where
    // the next Browse starts.
    Settings().Set(setting::kCustomImagePath, QFileInfo(path).absolutePath());
    std::string why;
    switch (ChooseCustomLogo(path.toStdString(), &why)) {
        case LogoChoice::Resized:
            ShowMessage(BuilderString(strings::builder::kImageResizedToFit), MessageIcon::Information);
            [[fallthrough]];
        case LogoChoice::Written:
            ShowLogo(true);
            // A new CImageText receives the newly written file, and logo() returns it from here
            // on.
            logo_ = std::make_unique<CImageText>();
            logo_preview_->LoadAndShow(*logo_, CustomLogoPath());
            use_logo_->setEnabled(true);
            use_logo_->setChecked(true);
            // Written at once, like the file itself, so Cancel keeps the new logo.
            Settings().Set(setting::kCustomImage, 1);
            return;
        // A refused file changes nothing: the earlier logo and its setting stay, and so does what the
        // dialog shows of them, as that is what the next make uses.
        case LogoChoice::NotPaletted:
            ShowMessage(tr("Image must have 256 colors!"), MessageIcon::Exclamation);
            return;
        case LogoChoice::Failed:
            ShowMessage(tr("Cannot use %1 as the logo:\n%2").arg(path, QString::fromStdString(why)),
                        MessageIcon::Exclamation);
            return;
    }
}

void COptionsDlg::TakeIconFile(const QString& path) {
    Settings().Set(setting::kCustomIconPath, QFileInfo(path).absolutePath());
    switch (ChooseCustomIcon(path.toStdString())) {
        case IconChoice::Invalid:
            ShowMessage(BuilderString(strings::builder::kCustomIconInvalid), MessageIcon::Exclamation);
            return;
        case IconChoice::CopyFailed:
            ShowMessage(BuilderString(strings::builder::kIconCopyFailed), MessageIcon::Stop);
            return;
        case IconChoice::Copied:
            break;
    }
    // If the copied icon cannot be shown, the box and the setting stay as they were, although the
    // file has already been replaced.
    if (!LoadIcon()) return;
    use_icon_->setEnabled(true);
    use_icon_->setChecked(true);
    Settings().Set(setting::kCustomIcon, 1);
}

// Example: a tab size of 150 exceeds 100, so the field's error is reported and the dialog stays
// open with neither options_ nor any setting changed.
void COptionsDlg::accept() {
    RoundBeepField();
    // Every field is checked before anything is written, so that a refused field changes nothing.
    const struct {
        QLineEdit* field;
        int64_t hi;
    } checks[] = {
        {tab_size_, kMaxTabSize},
        {scroll_time_, kMaxScrollTime},
        {image_limit_, std::numeric_limits<int32_t>::max()},
    };
    int values[3] = {};
    for (size_t i = 0; i < std::size(checks); ++i) {
        // FieldInRange gives an empty result both for text that is not a number and for values
        // outside 0 to hi.
        const auto value = FieldInRange(checks[i].field->text().toStdString(), 0, checks[i].hi);
        if (!value) {
            ReportFieldError(checks[i].field, FormatFieldMessage(strings::builder::kIntegerOutOfRange, "0",
                                                                 std::to_string(checks[i].hi)));
            return;
        }
        values[i] = *value;
    }
    options_.tab_size = values[0];
    options_.scroll_time = values[1];
    // The beep field is not range-checked here; it is parsed again after the rounding above.
    options_.beep_interval = static_cast<int32_t>(ParseFieldInteger(beep_->edit()->text().toStdString()));
    Settings().Set(setting::kImageLimit, values[2]);
    Settings().Set(setting::kScrSettings, scr_settings_->isChecked() ? 1 : 0);
    options_.drag_colour_flag = drag_colour_->isChecked() ? 1 : 0;
    options_.soft_dragging = soft_dragging_->isChecked() ? 1 : 0;
    // Maps the three check states back to 0, 1 and 2, as FillControls read them.
    options_.clipboard_on_exit = clipboard_->checkState() == Qt::Checked            ? 1
                                 : clipboard_->checkState() == Qt::PartiallyChecked ? 2
                                                                                    : 0;
    options_.save_before_preview = save_before_preview_->isChecked() ? 1 : 0;
    options_.show_preview_toolbar = show_toolbar_->isChecked() ? 1 : 0;
    options_.preview_auto_start = auto_start_->isChecked() ? 1 : 0;
    options_.splash = splash_->isChecked() ? 1 : 0;
    // Profile settings other than the logo and icon are written only here, on OK.
    Settings().Set(setting::kShowGotoDlg, show_goto_->isChecked() ? 1 : 0);
    QDialog::accept();
}

}  // namespace skenvara
