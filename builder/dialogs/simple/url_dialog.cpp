/*
 * Edits a copy of a Url command: an address line, four hotkey radios in one button group whose ids
 * are the key values, and a check box that turns monitoring off. FillControls pushes url_ into the
 * widgets and ReadControls pulls them back into url_. A click on the check box first stores the
 * widgets into url_, then enables or disables the address and radios. Commit stores, normalises
 * the address and refills the widgets.
 */
#include "builder/dialogs/simple/url_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"

namespace skenvara {

CUrlCommandDlg::CUrlCommandDlg(const CUrl& url, QWidget* parent)
    : CommandDialog(url, parent),
      address_(new QLineEdit(this)),
      keys_(new QButtonGroup(this)),
      off_(new QCheckBox(tr("Disable URL Monitoring"), this)) {
    url_.CopyFrom(url);
    auto* label = new QLabel(tr("URL:"), this);
    label->setBuddy(address_);
    content()->addWidget(label);
    content()->addWidget(address_);
    auto* hotkey = new QGroupBox(tr("Hotkey"), this);
    auto* column = new QVBoxLayout(hotkey);
    // Each radio's group id is its key value, so checkedId() and button(id) translate directly
    // between url_.key_mode and the widgets.
    const std::pair<int, const char*> radios[] = {{kUrlKeyEnter, "&Enter"},
                                                  {kUrlKeyF12, "&F12"},
                                                  {kUrlKeySpace, "&Space"},
                                                  {kUrlKeyAny, "Enter, F12 o&r Space"}};
    for (const auto& [key, text] : radios) {
        auto* radio = new QRadioButton(tr(text), hotkey);
        keys_->addButton(radio, key);
        column->addWidget(radio);
    }
    content()->addWidget(hotkey);
    content()->addWidget(off_);
    // The caption names the command only once it has a description.
    AddCommentButton(&url_.label, false);
    setWindowTitle(tr("Insert URL"));

    // An out-of-range stored mode, for example 7, becomes kUrlKeyAny so FillControls finds a radio
    // to check; button(7) would be null and leave none checked.
    if (url_.key_mode < kUrlKeyEnter || url_.key_mode > kUrlKeyAny) url_.key_mode = kUrlKeyAny;
    FillControls();
    connect(off_, &QCheckBox::clicked, this, [this] {
        ReadControls();
        ApplyMonitoringRule();
    });
}

QRadioButton* CUrlCommandDlg::keyRadio(int key) const {
    return static_cast<QRadioButton*>(keys_->button(key));
}

void CUrlCommandDlg::ReadControls() {
    url_.url = address_->text().toStdString();
    // checkedId() is -1 when no radio is checked; that case stores kUrlKeyAny.
    url_.key_mode = keys_->checkedId() >= 0 ? keys_->checkedId() : kUrlKeyAny;
    url_.monitoring_off = off_->isChecked() ? 1 : 0;
}

void CUrlCommandDlg::FillControls() {
    address_->setText(ToQString(url_.url));
    if (QAbstractButton* b = keys_->button(url_.key_mode)) b->setChecked(true);
    off_->setChecked(url_.monitoring_off != 0);
    ApplyMonitoringRule();
}

void CUrlCommandDlg::ApplyMonitoringRule() {
    const bool on = !off_->isChecked();
    address_->setEnabled(on);
    // Disabled controls keep their values, and ReadControls still stores them.
    for (QAbstractButton* b : keys_->buttons()) b->setEnabled(on);
}

bool CUrlCommandDlg::Commit() {
    // Commit never rejects; the address passes through UrlWithScheme and the widgets are refilled
    // to show the stored form.
    ReadControls();
    url_.url = UrlWithScheme(url_.url);
    FillControls();
    return true;
}

}  // namespace skenvara
