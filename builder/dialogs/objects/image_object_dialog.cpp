/*
 * Edits a copy of an image-or-text object. The object is either a picture, loaded from a file or
 * taken as a desktop or wallpaper snapshot, or a text with font, justification and background;
 * either kind also has an optional URL and resize sides. ReadControls copies the widgets into
 * item_, FillControls writes item_ back into them, and ImageDialogRule decides from State() which
 * controls take input. Most handlers read, then enable, then redraw, so the preview shows the
 * current fields. The two modes' URLs are kept apart in image_url_ and text_url_, and only Commit
 * puts one into item_.url.
 */
#include "builder/dialogs/objects/image_object_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <cstdio>

#include "builder/controls/builder_string.h"
#include "builder/controls/file_dialog_ex.h"
#include "builder/controls/image_preview_ctrl.h"
#include "builder/controls/qt_font_colour.h"
#include "builder/controls/toggle_button.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/font_colour_dialog.h"
#include "builder/dialogs/objects/image_object_rules.h"
#include "builder/profile/builder_services.h"
#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "platform/string_table.h"
#include "platform/util/temp_folder.h"
#include "platform/util/text_util.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// A label, the fixed "http://" before the field, and the field of an optional web address.
QLineEdit* AddUrlRow(QGridLayout* grid, int row, const QString& text, QWidget* parent,
                     std::array<QWidget*, 2>& parts) {
    auto* label = new QLabel(text, parent);
    auto* scheme = new QLabel(QStringLiteral("http://"), parent);
    auto* edit = new QLineEdit(parent);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0, 1, 2);
    grid->addWidget(scheme, row + 1, 0);
    grid->addWidget(edit, row + 1, 1);
    parts = {label, scheme};
    return edit;
}

void SetEnabled(const std::array<QWidget*, 2>& parts, QLineEdit* edit, bool on) {
    for (QWidget* w : parts) w->setEnabled(on);
    edit->setEnabled(on);
}

}  // namespace

CImageObjectDlg::CImageObjectDlg(BuilderServices& services, const CImageText& item, QWidget* parent)
    : CommandDialog(item, parent),
      services_(services),
      set_image_(new QPushButton(tr("Set &Image"), this)),
      desktop_(new QPushButton(tr("&Desktop"), this)),
      wallpaper_(new QPushButton(tr("&Wallpaper"), this)),
      name_(new QLineEdit(this)),
      width_(new QLineEdit(this)),
      height_(new QLineEdit(this)),
      full_screen_(new QCheckBox(tr("Full screen"), this)),
      keep_aspect_(new QCheckBox(tr("Original aspect"), this)),
      image_url_edit_(nullptr),
      preview_(new CImagePreviewCtrl(this)),
      caption_(new QLabel(this)),
      set_text_(new CToggleButton(tr("Set &Text"), true, this)),
      text_(new QPlainTextEdit(this)),
      font_(new QPushButton(tr("&Font"), this)),
      transparent_(new QRadioButton(tr("T&ransparent"), this)),
      your_(new QRadioButton(tr("&Your"), this)),
      colour_(new QPushButton(tr("&Colour..."), this)),
      text_url_edit_(nullptr) {
    item_.CopyFrom(item);
    BuildLayout();
    AddCommentButton(&item_.label);

    (item_.IsText() ? text_url_ : image_url_) = item_.url;
    preview_->SetCaptionLabel(caption_);
    (item_.opaque ? your_ : transparent_)->setChecked(true);
    set_text_->SetCheck(item_.IsText());
    // The controls start from the copy, so the mode needs no reading of what was typed first.
    FillControls();
    ShowMode();
    SetCaption(item_.label.text);
    // An object with a known picture size but no explicit sides shows the picture's own size. For
    // example, a 640 x 480 bitmap fills in 640 and 480. Commit stores 0 again when the sides still
    // equal the bitmap's.
    if ((item_.bitmap_width != 0 || item_.bitmap_height != 0) && item_.explicit_width == 0 &&
        item_.explicit_height == 0) {
        // Only the two sides change here: the rest of the controls and their enabling stand as filled.
        item_.explicit_width = item_.bitmap_width;
        item_.explicit_height = item_.bitmap_height;
        width_->setText(QString::number(item_.explicit_width));
        height_->setText(QString::number(item_.explicit_height));
    }

    connect(set_text_, &QAbstractButton::clicked, this, &CImageObjectDlg::ApplyModeRule);
    connect(set_image_, &QPushButton::clicked, this, &CImageObjectDlg::ChooseImageFile);
    connect(desktop_, &QPushButton::clicked, this, [this] { TakeSnapshotPicture(Snapshot::Desktop); });
    connect(wallpaper_, &QPushButton::clicked, this, [this] { TakeSnapshotPicture(Snapshot::Wallpaper); });
    connect(font_, &QPushButton::clicked, this, &CImageObjectDlg::ChooseFontAndColour);
    connect(colour_, &QPushButton::clicked, this, &CImageObjectDlg::ChooseBackgroundColour);
    for (QRadioButton* radio : {transparent_, your_}) {
        connect(radio, &QRadioButton::clicked, this, [this] {
            ReadControls();
            ApplyEnabled();
            ApplyTextLook();
            Redraw();
        });
    }
    connect(full_screen_, &QCheckBox::clicked, this, [this](bool on) {
        // Unticking full screen also unticks "Original aspect".
        if (!on) keep_aspect_->setChecked(false);
        ApplyEnabled();
    });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        // filling_ keeps FillControls' own setPlainText from counting as an edit.
        if (filling_) return;
        // Once set, text_edited_ stays true for the rest of the dialog: reads take the widget's
        // text, and later fills no longer overwrite it.
        text_edited_ = true;
        if (!set_text_->GetCheck()) return;
        ReadControls();
        ApplyEnabled();
        Redraw();
    });
    for (int j = 0; j < 3; ++j) {
        connect(justify_[j], &QToolButton::clicked, this, [this, j] {
            item_.justification = j;
            // The justification is stored even in image mode, but only text mode reads and
            // redraws.
            if (!set_text_->GetCheck()) return;
            ReadControls();
            Redraw();
        });
    }
}

void CImageObjectDlg::BuildLayout() {
    auto* picture = new QGroupBox(tr("Image"), this);
    auto* picture_grid = new QGridLayout(picture);
    auto* sources = new QHBoxLayout;
    for (QPushButton* b : {set_image_, desktop_, wallpaper_}) sources->addWidget(b);
    picture_grid->addLayout(sources, 0, 0, 1, 2);
    auto* name_group = new QGroupBox(tr("Image Name"), picture);
    // The name field only shows the picture's name; ReadControls never reads it back.
    name_->setReadOnly(true);
    (new QVBoxLayout(name_group))->addWidget(name_);
    picture_grid->addWidget(name_group, 1, 0, 1, 2);
    auto* resize = new QGroupBox(tr("Resize Image (X x Y)"), picture);
    auto* resize_grid = new QGridLayout(resize);
    auto* x_label = new QLabel(tr("X:"), resize);
    auto* y_label = new QLabel(tr("Y:"), resize);
    x_label->setBuddy(width_);
    y_label->setBuddy(height_);
    resize_grid->addWidget(x_label, 0, 0);
    resize_grid->addWidget(width_, 0, 1);
    resize_grid->addWidget(y_label, 0, 2);
    resize_grid->addWidget(height_, 0, 3);
    resize_grid->addWidget(full_screen_, 1, 0, 1, 2);
    resize_grid->addWidget(keep_aspect_, 1, 2, 1, 2);
    picture_grid->addWidget(resize, 2, 0, 1, 2);
    image_url_edit_ =
        AddUrlRow(picture_grid, 3, tr("Absolute image file URL (optional):"), picture, image_url_parts_);

    auto* shown = new QVBoxLayout;
    shown->addWidget(new QLabel(tr("Preview (stretched)"), this));
    shown->addWidget(preview_);
    shown->addWidget(caption_);
    shown->addStretch(1);

    auto* words = new QGroupBox(tr("Text"), this);
    auto* words_grid = new QGridLayout(words);
    auto* text_label = new QLabel(tr("Te&xt"), words);
    text_label->setBuddy(text_);
    text_->setTabChangesFocus(true);
    text_->setMinimumHeight(70);
    words_grid->addWidget(set_text_, 0, 0);
    words_grid->addWidget(text_label, 0, 1);
    words_grid->addWidget(text_, 1, 0, 1, 2);
    auto* style_row = new QHBoxLayout;
    style_row->addWidget(font_);
    style_row->addWidget(new QLabel(tr("Justify:"), words));
    auto* justify_group = new QButtonGroup(this);
    // Each index j is the justification value itself, and FillControls checks the button with that
    // index.
    const char* letters[] = {"L", "C", "R"};
    for (int j = 0; j < 3; ++j) {
        justify_[j] = new QToolButton(words);
        justify_[j]->setText(QString::fromLatin1(letters[j]));
        justify_[j]->setCheckable(true);
        // The button group keeps the three justification buttons exclusive.
        justify_group->addButton(justify_[j], j);
        style_row->addWidget(justify_[j]);
    }
    style_row->addStretch(1);
    words_grid->addLayout(style_row, 2, 0, 1, 2);
    auto* background = new QGroupBox(tr("Background Colour"), words);
    auto* background_row = new QHBoxLayout(background);
    background_row->addWidget(transparent_);
    background_row->addWidget(your_);
    background_row->addWidget(colour_);
    words_grid->addWidget(background, 3, 0, 1, 2);
    text_url_edit_ =
        AddUrlRow(words_grid, 4, tr("Absolute text file URL (optional):"), words, text_url_parts_);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 1);
    top->addLayout(shown);
    content()->addLayout(top);
    content()->addWidget(words);
}

void CImageObjectDlg::ReadControls() {
    // A text from the file keeps its own line breaks until the user edits it.
    if (text_edited_) item_.text = text_->toPlainText().toStdString();
    image_url_ = image_url_edit_->text().toStdString();
    text_url_ = text_url_edit_->text().toStdString();
    // While a field holds no integer the copy keeps its value; OK refuses the field.
    if (const auto w = ReadIntegerField(width_->text().toStdString(), INT_MIN, INT_MAX); w.ok())
        item_.explicit_width = *w.value;
    if (const auto h = ReadIntegerField(height_->text().toStdString(), INT_MIN, INT_MAX); h.ok())
        item_.explicit_height = *h.value;
    item_.full_screen = full_screen_->isChecked() ? 1 : 0;
    item_.keep_aspect = keep_aspect_->isChecked() ? 1 : 0;
    item_.kind = set_text_->GetCheck() ? 1 : 0;
    item_.opaque = your_->isChecked() ? 1 : 0;
}

void CImageObjectDlg::FillControls() {
    filling_ = true;
    // After an edit, the widget keeps the typed text instead of taking item_.text again.
    if (!text_edited_) text_->setPlainText(ToQString(item_.text));
    name_->setText(ToQString(item_.display_name));
    width_->setText(QString::number(item_.explicit_width));
    height_->setText(QString::number(item_.explicit_height));
    full_screen_->setChecked(item_.full_screen != 0);
    keep_aspect_->setChecked(item_.keep_aspect != 0);
    image_url_edit_->setText(ToQString(image_url_));
    text_url_edit_->setText(ToQString(text_url_));
    // A justification outside 0..2 shows as left, without changing item_.
    const int j = item_.justification >= 0 && item_.justification < 3 ? item_.justification : kJustifyLeft;
    justify_[j]->setChecked(true);
    filling_ = false;
}

ImageDialogState CImageObjectDlg::State() const {
    // State reads the widgets for mode, text, background and full screen, but reads item_ for the
    // source and image. Callers therefore take or read a picture before calling ApplyEnabled.
    return {.text_mode = set_text_->GetCheck(),
            .text_empty = text_->document()->isEmpty(),
            .opaque = your_->isChecked(),
            .source = item_.source,
            .has_image = !item_.image.empty(),
            .full_screen = full_screen_->isChecked()};
}

void CImageObjectDlg::ApplyEnabled() {
    const ImageDialogControls on = ImageDialogRule(State());
    font_->setEnabled(on.font);
    text_->setEnabled(on.text);
    transparent_->setEnabled(on.background);
    your_->setEnabled(on.background);
    colour_->setEnabled(on.colour);
    name_->setEnabled(on.display_name);
    desktop_->setEnabled(on.desktop);
    wallpaper_->setEnabled(on.wallpaper);
    set_image_->setEnabled(on.set_image);
    width_->setEnabled(on.resize);
    height_->setEnabled(on.resize);
    full_screen_->setEnabled(on.full_screen);
    keep_aspect_->setEnabled(on.keep_aspect);
    SetEnabled(image_url_parts_, image_url_edit_, on.image_url);
    SetEnabled(text_url_parts_, text_url_edit_, on.text_url);
}

void CImageObjectDlg::ApplyModeRule() {
    // Reading before the fill keeps what was typed in the previous mode when the mode switches.
    ReadControls();
    FillControls();
    ShowMode();
}

void CImageObjectDlg::ShowMode() {
    const bool text = set_text_->GetCheck();
    // A text is never a snapshot: it is written here.
    if (text) item_.source = kSourceNormal;
    ApplyEnabled();
    ApplyTextLook();
    (text ? static_cast<QWidget*>(text_) : set_image_)->setFocus();
    // The read comes after the enabling so that item_.kind follows the toggle before the preview
    // is drawn.
    ReadControls();
    Redraw();
}

void CImageObjectDlg::ApplyTextLook() {
    text_->setFont(QFontFromLogFont(item_.font));
    QPalette look = palette();
    // In image mode the text field keeps the dialog's own colours.
    if (set_text_->GetCheck()) {
        look.setColor(QPalette::Text, QColorFromColorRef(item_.text_colour));
        // The background colour shows only with "Your"; with "T&ransparent" the base colour of the
        // dialog stays.
        if (your_->isChecked()) look.setColor(QPalette::Base, QColorFromColorRef(item_.background_colour));
    }
    text_->setPalette(look);
}

void CImageObjectDlg::Redraw() {
    // When the preview shows nothing for an image object that has no picture, it shows the
    // no-image state. A text object is left to ShowCommand alone.
    if (!preview_->ShowCommand(item_) && !item_.IsText() && item_.image.empty()) preview_->ShowNoImage();
}

void CImageObjectDlg::TakePicture(CImageText& loaded, int source) {
    // The picture fields of the loaded item are moved, and the loaded item is not used afterwards.
    item_.image = std::move(loaded.image);
    item_.display_name = std::move(loaded.display_name);
    item_.thumbnail = std::move(loaded.thumbnail);
    item_.bitmap_width = loaded.bitmap_width;
    item_.bitmap_height = loaded.bitmap_height;
    // The source tells a normal file from a desktop or wallpaper snapshot; ShowMode resets it to
    // normal for a text.
    item_.source = source;
}

void CImageObjectDlg::ChooseImageFile() {
    const QString folder = services_.settings().Folder(setting::kImagePath);
    CFileDialogEx dialog(true, true, this);
    dialog.setWindowTitle(BuilderString(strings::builder::kNewImageTitle));
    dialog.setNameFilters(BuilderString(strings::builder::kImageFileFilter).split(QStringLiteral(";;")));
    dialog.setDirectory(folder);
    // A cancelled dialog, or one with no file selected, leaves everything as it was, including the
    // remembered folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    // The folder is remembered before loading, so it is kept even when the file turns out to be no
    // picture.
    services_.settings().Set(setting::kImagePath, QFileInfo(path).absolutePath());
    LoadImageFromFile(path.toStdString());
}

void CImageObjectDlg::LoadImageFromFile(const std::string& path) {
    ReadControls();
    // Read into a fresh item first: a file that is no picture leaves the object as it was.
    std::unique_ptr<CImageText> loaded = LoadPicture(path);
    if (!loaded) {
        ShowStopMessage(FormatFieldMessage(strings::builder::kNotAPicture, path));
    } else {
        TakePicture(*loaded, kSourceNormal);
        // A loaded file sets the sides to its own size; for example, an 800 x 600 picture fills in
        // 800 and 600.
        item_.explicit_width = item_.bitmap_width;
        item_.explicit_height = item_.bitmap_height;
        FillControls();
        ApplyEnabled();
        Redraw();
    }
    // Focus and the default button go back to "Set Image" whether or not loading succeeded.
    set_image_->setFocus();
    set_image_->setDefault(true);
}

void CImageObjectDlg::TakeSnapshotPicture(Snapshot kind) {
    ReadControls();
    const std::string path = GetTempFilePath(kind == Snapshot::Desktop ? "desktop.jpg" : "wallpaper.jpg");
    std::unique_ptr<CImageText> loaded;
    // The snapshot is written to a temporary file and loaded from it. The file is then removed at
    // once, whether or not it loaded.
    if (TakeSnapshot(services_, kind, item_, path)) loaded = LoadPicture(path);
    std::remove(path.c_str());
    // A failed snapshot or load changes nothing here and reports nothing here.
    if (!loaded) return;
    TakePicture(*loaded, kind == Snapshot::Desktop ? kSourceDesktop : kSourceWallpaper);
    // A snapshot is sized to the screen; for example, a 1920 x 1080 screen fills in 1920 and 1080.
    const Size screen = Env().ScreenSize();
    item_.explicit_width = screen.cx;
    item_.explicit_height = screen.cy;
    FillControls();
    ApplyEnabled();
    Redraw();
}

void CImageObjectDlg::ChooseFontAndColour() {
    ReadControls();
    const std::optional<FontChoice> chosen = ChooseFont(services_, {item_.font, item_.text_colour}, this);
    if (!chosen) return;
    item_.font = chosen->font;
    item_.text_colour = chosen->colour;
    // ApplyTextLook shows the new font and colour in the text field. ReadControls then picks up
    // the fields before the redraw.
    ApplyTextLook();
    ReadControls();
    Redraw();
    set_image_->setFocus();
}

void CImageObjectDlg::ChooseBackgroundColour() {
    // The colour is chosen without reading the fields first. The ReadControls after it picks them
    // up before the preview is redrawn.
    const std::optional<ColorRef> chosen = ChooseColour(services_, item_.background_colour, this);
    if (!chosen) return;
    item_.background_colour = *chosen;
    ApplyTextLook();
    ReadControls();
    Redraw();
    RestoreDefaultButton(colour_, ok_button());
}

bool CImageObjectDlg::Commit() {
    const ResizeResult sizes = ReadResizeFields(width_->text().toStdString(), height_->text().toStdString());
    // The sides matter only where they are used: an image not stretched over the screen.
    const bool sides_used = !set_text_->GetCheck() && !full_screen_->isChecked();
    const bool integers = ReadIntegerField(width_->text().toStdString(), INT_MIN, INT_MAX).ok() &&
                          ReadIntegerField(height_->text().toStdString(), INT_MIN, INT_MAX).ok();
    // Sides are refused when they are used, or when either field holds no integer at all. A value
    // that ReadResizeFields refuses but that is still an integer passes in text or full-screen
    // mode; a non-integer never passes.
    if (!sizes.ok() && (sides_used || !integers)) {
        // The height is named only when ReadResizeFields marks it as bad; otherwise the width is
        // named.
        ReportFieldError(sizes.bad_height ? height_ : width_, sizes.error());
        return false;
    }
    // The text is limited to kMaxTextChars and is checked in both modes.
    const auto text = ReadTextField(text_->toPlainText().toStdString(), kMaxTextChars);
    if (!text.ok()) {
        ReportFieldError(text_, text.error);
        return false;
    }
    // The read comes after the checks so that the sides just validated reach item_.
    ReadControls();
    if (item_.IsText()) {
        item_.url = text_url_;
    } else {
        // An image URL must name the same file as the image's name, while an empty URL passes. A
        // text takes its URL unchecked.
        if (!image_url_.empty() && !UrlFileNameEquals(image_url_, item_.display_name)) {
            ReportFieldError(image_url_edit_, LoadString(strings::builder::kObjectUrlMismatch));
            return false;
        }
        item_.url = image_url_;
    }
    // Sides equal to the picture's own size are stored as 0, which undoes the constructor's
    // fill-in. For example, a 640 x 480 picture with sides 640 x 480 stores 0 x 0, while 640 x 481
    // keeps both sides.
    if (item_.explicit_width == item_.bitmap_width && item_.explicit_height == item_.bitmap_height)
        item_.explicit_width = item_.explicit_height = 0;
    return true;
}

}  // namespace skenvara
