/*
 * Edits ShowHTML or HideHTML through one private constructor that builds every control. Each of
 * the two public constructors delegates to it, copies its command and then calls OpenShowMode or
 * OpenHideMode. Show mode fills the place, size, fullscreen and content controls from copies of
 * the display record and the command, with the page name going to the file or URL text after
 * is_url. Hide mode hides both group boxes, shows only the Restore background box and shrinks the
 * dialog. accept runs ReadControls, which writes the controls back into the copies, and in show
 * mode it refuses an empty page text before closing.
 */
#include "builder/dialogs/pages/html_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>

#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"
#include "builder/dialogs/common/open_file_choice.h"
#include "builder/dialogs/common/position_group.h"
#include "builder/dialogs/media/media_hosts.h"
#include "engine/base/notifier.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// How much shorter the dialog is with only "Restore background" shown.
constexpr int kHideModeShrink = 300;

// Reads an integer field into `out`; false after reporting the refusal.
bool ReadAnyInteger(QLineEdit* field, int32_t& out) {
    // The whole int range is accepted, so only text that does not parse is refused.
    const FieldResult<int> r = ReadIntegerField(field->text().toStdString(), INT_MIN, INT_MAX);
    if (!r.ok()) {
        ReportFieldError(field, r.error);
        return false;
    }
    out = *r.value;
    return true;
}

}  // namespace

CHtmlSettingsDlg::CHtmlSettingsDlg(const BuilderServices& services, const CDisplayParam& display,
                                   const CShowHtml& show, QWidget* parent)
    : CHtmlSettingsDlg(display, true, parent) {
    // Set after the delegated constructor has built the controls. The hide constructor never sets
    // it, which is why LoadPageFile checks for null.
    services_ = &services;
    show_.CopyFrom(show);
    (show_.is_url ? url_text_ : file_name_) = show_.name;
    OpenShowMode();
}

CHtmlSettingsDlg::CHtmlSettingsDlg(const CDisplayParam& display, const CHideHtml& hide, QWidget* parent)
    : CHtmlSettingsDlg(display, false, parent) {
    hide_.CopyFrom(hide);
    OpenHideMode();
}

CHtmlSettingsDlg::CHtmlSettingsDlg(const CDisplayParam& display, bool show_mode, QWidget* parent)
    : QDialog(parent),
      show_mode_(show_mode),
      place_(new QGroupBox(tr("Position && size"), this)),
      content_(new QGroupBox(tr("Content location"), this)),
      x_(new PositionGroup(tr("X position"), AllPositionChoices(true, true), place_)),
      y_(new PositionGroup(tr("Y position"), AllPositionChoices(false, true), place_)),
      width_(new QLineEdit(place_)),
      height_(new QLineEdit(place_)),
      fullscreen_(new QCheckBox(tr("Fullscreen"), place_)),
      file_radio_(new QRadioButton(tr("Embedded mht/html file:"), content_)),
      url_radio_(new QRadioButton(tr("URL:"), content_)),
      file_edit_(new QLineEdit(content_)),
      browse_(new QPushButton(tr("Browse..."), content_)),
      url_edit_(new QLineEdit(content_)),
      restore_(new QCheckBox(tr("Restore background"), this)),
      ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
    display_.CopyFrom(display);
    setWindowTitle(
        ToQString(std::string(LoadString(show_mode ? strings::builder::kCommandTypeNameShowHtml
                                                   : strings::builder::kCommandTypeNameHideHtml))));
    setModal(true);

    auto* place = new QGridLayout(place_);
    place->addWidget(x_, 0, 0, 1, 2);
    place->addWidget(y_, 0, 2, 1, 2);
    auto* width_label = new QLabel(tr("Width"), place_);
    auto* height_label = new QLabel(tr("Height"), place_);
    width_label->setBuddy(width_);
    height_label->setBuddy(height_);
    place->addWidget(width_label, 1, 0);
    place->addWidget(width_, 1, 1);
    place->addWidget(height_label, 1, 2);
    place->addWidget(height_, 1, 3);
    place->addWidget(fullscreen_, 2, 0, 1, 4);

    auto* content = new QGridLayout(content_);
    content->addWidget(file_radio_, 0, 0);
    content->addWidget(file_edit_, 0, 1);
    content->addWidget(browse_, 0, 2);
    content->addWidget(url_radio_, 1, 0);
    content->addWidget(url_edit_, 1, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* frame = new QVBoxLayout(this);
    frame->addWidget(place_);
    frame->addWidget(content_);
    frame->addWidget(restore_);
    frame->addStretch(1);
    frame->addLayout(buttons);
    ok_->setDefault(true);
    // Hidden for both modes here; only OpenHideMode shows it.
    restore_->hide();

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(fullscreen_, &QCheckBox::clicked, this, &CHtmlSettingsDlg::ApplyFullscreenRule);
    connect(file_radio_, &QRadioButton::clicked, this, &CHtmlSettingsDlg::ApplyContentRule);
    connect(url_radio_, &QRadioButton::clicked, this, &CHtmlSettingsDlg::ApplyContentRule);
    connect(browse_, &QPushButton::clicked, this, &CHtmlSettingsDlg::Browse);
}

void CHtmlSettingsDlg::OpenShowMode() {
    x_->SetMode(display_.start_x_mode);
    y_->SetMode(display_.start_y_mode);
    x_->field()->setText(QString::number(display_.start_x));
    y_->field()->setText(QString::number(display_.start_y));
    width_->setText(QString::number(display_.end_x));
    height_->setText(QString::number(display_.end_y));
    fullscreen_->setChecked(show_.fullscreen != 0);
    file_edit_->setText(ToQString(file_name_));
    url_edit_->setText(ToQString(url_text_));
    (show_.is_url ? url_radio_ : file_radio_)->setChecked(true);
    ApplyContentRule();
    // Called only when ticked because the controls start enabled; the rule then disables the
    // radios, fields and size boxes.
    if (fullscreen_->isChecked()) ApplyFullscreenRule();
    // Taken after filling, so it is the height of the full show-mode layout.
    full_height_ = sizeHint().height();
}

void CHtmlSettingsDlg::OpenHideMode() {
    // Measured before the groups are hidden, so it is the show-mode height. The dialog is then
    // made 300 pixels shorter, but never lower than the reduced layout's minimum hint: a 420 high
    // layout becomes 120 unless that hint is larger.
    full_height_ = sizeHint().height();
    const int width = sizeHint().width();
    place_->hide();
    content_->hide();
    restore_->show();
    restore_->setChecked(hide_.restore_background != 0);
    resize(width, std::max(minimumSizeHint().height(), full_height_ - kHideModeShrink));
}

void CHtmlSettingsDlg::ApplyContentRule() {
    // With neither radio checked, the URL side is the enabled one.
    const bool file = file_radio_->isChecked();
    file_edit_->setEnabled(file);
    browse_->setEnabled(file);
    url_edit_->setEnabled(!file);
}

void CHtmlSettingsDlg::ApplyFullscreenRule() {
    // Unticked, every field takes input again, the coordinates too, until a radio is chosen.
    const bool on = !fullscreen_->isChecked();
    for (PositionGroup* axis : {x_, y_}) {
        // Every mode value from kPosLeftTop through kPosAbsolute is passed to radio(), so the loop
        // reaches each radio of the axis.
        for (int32_t mode = kPosLeftTop; mode <= kPosAbsolute; ++mode) axis->radio(mode)->setEnabled(on);
        axis->field()->setEnabled(on);
    }
    width_->setEnabled(on);
    height_->setEnabled(on);
}

void CHtmlSettingsDlg::Browse() {
    const QString path =
        ChooseFileToOpen(this, strings::builder::kHtmlFileTitle, strings::builder::kHtmlFileFilter, {});
    // Cancelling the file dialog gives an empty path and changes nothing.
    if (!path.isEmpty()) LoadPageFile(path);
}

void CHtmlSettingsDlg::LoadPageFile(const QString& path) {
    // Loaded into a fresh command: a file that cannot be read leaves the page as it was.
    CShowHtml loaded;
    // Without services, as in hide mode, nothing is loaded.
    if (!services_ || !LoadHtmlFile(*services_, loaded, path.toStdString())) return;
    // Data and name both come from the loaded command. is_url and the URL text are untouched, so
    // loading a file does not select the file radio.
    show_.data = std::move(loaded.data);
    show_.name = loaded.name;
    file_name_ = loaded.name;
    file_edit_->setText(ToQString(file_name_));
}

bool CHtmlSettingsDlg::ReadControls() {
    // Hide mode reads only the checkbox and cannot fail.
    if (!show_mode_) {
        hide_.restore_background = restore_->isChecked() ? 1 : 0;
        return true;
    }
    // All four fields are parsed before anything is stored, so one bad field leaves display_
    // unchanged. They are read even while fullscreen disables them.
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!ReadAnyInteger(x_->field(), x) || !ReadAnyInteger(y_->field(), y) ||
        !ReadAnyInteger(width_, width) || !ReadAnyInteger(height_, height))
        return false;
    display_.start_x = x;
    display_.start_y = y;
    // end_x and end_y carry the width and height.
    display_.end_x = width;
    display_.end_y = height;
    // With no radio chosen, the stored mode stays.
    if (x_->Mode() >= 0) display_.start_x_mode = x_->Mode();
    if (y_->Mode() >= 0) display_.start_y_mode = y_->Mode();
    show_.fullscreen = fullscreen_->isChecked() ? 1 : 0;
    show_.is_url = url_radio_->isChecked() ? 1 : 0;
    // Both texts are kept; PageText picks one after is_url.
    file_name_ = file_edit_->text().toStdString();
    url_text_ = url_edit_->text().toStdString();
    return true;
}

void CHtmlSettingsDlg::accept() {
    if (!ReadControls()) return;
    // Only the text of the chosen kind counts. With URL chosen and its field empty, the stop
    // message shows and the dialog stays open even if a file name is set.
    if (show_mode_ && (show_.is_url ? url_text_ : file_name_).empty()) {
        ShowStopMessage(LoadString(strings::builder::kEnterPageLocation));
        return;
    }
    QDialog::accept();
}

}  // namespace skenvara
