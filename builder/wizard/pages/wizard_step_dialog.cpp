/*
 * Gives the wizard's step pages a shared frame. The constructor puts a content area above a button
 * row and wires each button to end the dialog with its wizard result, after the subclass hooks
 * BeforeNext or BeforeLeaving have run. A page that calls WatchUrl has its address box checked by
 * eventFilter through UrlFits when the box loses focus, with any message shown later through
 * CheckUrl. The two choosers ask the services' hooks first and fall back to Qt's dialogs.
 */
#include "builder/wizard/pages/wizard_step_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/controls/file_dialog_ex.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/wizard/pages/wizard_page.h"
#include "builder/wizard/wizard_host.h"
#include "platform/string_table.h"
#include "platform/util/text_util.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {}  // namespace

// The control ids of Previous, Next and Cancel equal the results those buttons end the dialog with
// (3, 1 and 2).
WizardStepDialog::WizardStepDialog(BuilderServices& services, const QString& caption,
                                   const QString& help_page, QWidget* parent)
    : QDialog(parent),
      services_(services),
      content_(new QVBoxLayout),
      previous_(
          WithControlId(new QPushButton(BuilderString(strings::builder::kWizardPreviousButton), this), 3)),
      next_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardNextButton), this), 1)),
      cancel_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardCancelButton), this), 2)),
      help_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardHelpButton), this), 1284)) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help_);
    buttons->addStretch(1);
    // Help stands alone at the left, and the stretch pushes Previous, Next and Cancel to the right
    // in that order.
    for (QPushButton* b : {previous_, next_, cancel_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    next_->setDefault(true);

    connect(next_, &QPushButton::clicked, this, [this] {
        // When BeforeNext refuses, the dialog stays open on the same page.
        if (BeforeNext()) done(kWizardNext);
    });
    connect(previous_, &QPushButton::clicked, this, [this] {
        // Previous leaves without the Cancel question, but the page still gets BeforeLeaving
        // first.
        BeforeLeaving();
        done(kWizardPrevious);
    });
    connect(cancel_, &QPushButton::clicked, this, &WizardStepDialog::reject);
    connect(help_, &QPushButton::clicked, this,
            [this, help_page] { OpenWizardHelp(services_, this, help_page); });
}

void WizardStepDialog::reject() {
    // BeforeLeaving runs before the question, so it has already run even when the user answers No
    // and stays.
    BeforeLeaving();
    if (ConfirmExitWizard(services_, this)) done(kWizardCancel);
}

void WizardStepDialog::WatchUrl(QLineEdit* url, std::function<const std::string*()> current_name) {
    url_ = url;
    current_name_ = std::move(current_name);
    url_->installEventFilter(this);
}

bool WizardStepDialog::UrlFits() const {
    // There is nothing to check with no watched box, an empty address, a missing name callback or
    // a null name.
    if (url_ == nullptr || url_->text().isEmpty()) return true;
    const std::string* name = current_name_ ? current_name_() : nullptr;
    return name == nullptr || UrlFileNameEquals(url_->text().toStdString(), *name);
}

bool WizardStepDialog::CheckUrl() {
    if (UrlFits()) return true;
    ReportFieldError(url_, LoadString(strings::builder::kObjectUrlMismatch));
    return false;
}

bool WizardStepDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only a focus loss of the watched box while it holds an address that does not fit matters
    // here, and every event still goes on to QDialog.
    if (watched == url_ && event->type() == QEvent::FocusOut && !UrlFits()) {
        // The focus has already moved on: it tells where the user is going.
        QWidget* to = QApplication::focusWidget();
        if (to == cancel_) {
            url_->clear();
        } else if (to != next_ && isVisible()) {
            // After the focus change is over, so that the message box does not take part in it.
            QTimer::singleShot(0, this, [this] {
                // The address is checked again because it may have been corrected between the
                // focus loss and the timer.
                if (!UrlFits()) CheckUrl();
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

QStringList ChooseWizardFiles(BuilderServices& services, QWidget* parent, int title_id, int filter_id,
                              const QString& folder, bool preview) {
    if (const WizardFilesChooser& choose = services.choose_wizard_files)
        return choose(parent, title_id, filter_id, folder, preview);
    CFileDialogEx dialog(preview, true, parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setWindowTitle(BuilderString(title_id));
    // One builder string holds several filter entries, e.g. "Pictures (*.png);;All (*)" gives two.
    dialog.setNameFilters(BuilderString(filter_id).split(QStringLiteral(";;")));
    dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString ChooseWizardFolder(BuilderServices& services, QWidget* parent, const QString& title,
                           const QString& start) {
    if (const WizardFolderChooser& choose = services.choose_wizard_folder)
        return choose(parent, title, start);
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

}  // namespace skenvara
