/*
 * Collects the Flash file path or the web address, and a project name, for a presentation. The
 * mode picks the caption and the label, and HTML mode hides Browse. Browse fills the data field
 * from a file dialog that starts in the media folder the settings keep. accept reads both fields,
 * checks them, and asks before overwriting a project that already exists at ProjectPath.
 */
#include "builder/dialogs/pages/presentation_data_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/open_file_choice.h"
#include "engine/base/notifier.h"
#include "platform/string_table.h"
#include "platform/util/text_util.h"
#include "resources/string_ids.h"

namespace skenvara {

CPresentationDataDlg::CPresentationDataDlg(BuilderSettings& settings, int mode, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      mode_(mode),
      label_(new QLabel(this)),
      data_edit_(new QLineEdit(this)),
      browse_(new QPushButton(tr("Browse..."), this)),
      name_edit_(new QLineEdit(this)),
      make_(new QPushButton(tr("Make"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
    setModal(true);
    auto* name_label = new QLabel(tr("SCR file name"), this);
    label_->setBuddy(data_edit_);
    name_label->setBuddy(name_edit_);
    auto* grid = new QGridLayout;
    grid->addWidget(label_, 0, 0, 1, 2);
    grid->addWidget(data_edit_, 1, 0);
    grid->addWidget(browse_, 1, 1);
    grid->addWidget(name_label, 2, 0, 1, 2);
    grid->addWidget(name_edit_, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(make_);
    buttons->addWidget(cancel_);
    auto* frame = new QVBoxLayout(this);
    frame->addLayout(grid);
    frame->addLayout(buttons);
    make_->setDefault(true);

    // Any mode other than kPresentationHtml is treated as Flash.
    if (mode_ == kPresentationHtml) {
        setWindowTitle(BuilderString(strings::builder::kHtmlPresentationCaption));
        label_->setText(BuilderString(strings::builder::kPresentationUrlLabel));
        browse_->hide();
    } else {
        setWindowTitle(BuilderString(strings::builder::kFlashPresentationCaption));
        label_->setText(BuilderString(strings::builder::kPresentationFlashLabel));
    }
    connect(make_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse_, &QPushButton::clicked, this, &CPresentationDataDlg::Browse);
}

void CPresentationDataDlg::Browse() {
    const QString path =
        ChooseFileToOpen(this, strings::builder::kNewMediaTitle, strings::builder::kFlashFileFilter,
                         SettingsFolder(settings_, setting::kMediaPath));
    // Cancel leaves both data_ and the field unchanged; accept reads the field again anyway.
    if (path.isEmpty()) return;
    data_ = path.toStdString();
    data_edit_->setText(path);
}

std::string CPresentationDataDlg::ProjectPath() const {
    QString folder = SettingsFolder(settings_, setting::kDocPath);
    // A slash is added only when missing: folder /docs and name demo give /docs/demo.vdq.
    if (!folder.endsWith('/')) folder += '/';
    return folder.toStdString() + name_ + ".vdq";
}

void CPresentationDataDlg::accept() {
    // The fields win over what Browse stored, so text typed after browsing counts.
    data_ = data_edit_->text().toStdString();
    name_ = name_edit_->text().toStdString();
    if (data_.empty() || name_.empty()) {
        ShowStopMessage(LoadString(strings::builder::kEnterAllData));
        return;
    }
    // The name must pass IsIdentifierText because it becomes the project file's name in
    // ProjectPath.
    if (!IsIdentifierText(name_)) {
        ReportFieldError(name_edit_, LoadString(strings::builder::kInvalidFileName));
        return;
    }
    // Only an existing project file prompts. Any answer but Yes keeps the dialog open with the
    // entered values.
    if (QFileInfo::exists(ToQString(ProjectPath())) &&
        GetNotifier().MessageBox(LoadString(strings::builder::kOverwriteProject), MessageIcon::Question,
                                 MessageButtons::YesNo) != IDYES)
        return;
    QDialog::accept();
}

}  // namespace skenvara
