#include "installer/installer_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "installer/installer_run.h"
#include "make/install/installer_payload.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace ids = strings::runtime;

namespace {

QString Text(int id, const std::string& first = {}) {
    return QString::fromStdString(InstallerText(id, first));
}

}  // namespace

InstallerWindow::InstallerWindow(std::string own_path, const std::string& notice, QWidget* parent)
    : QDialog(parent), own_path_(std::move(own_path)) {
    setWindowTitle(Text(ids::kInstallerTitle));
    auto* layout = new QVBoxLayout(this);
    QString text = Text(ids::kInstallerIntro, SaverNameFromInstallerPath(own_path_));
    if (!notice.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(notice);
    auto* intro = new QLabel(text, this);
    intro->setWordWrap(true);
    // The notice names packages and a command to copy.
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(intro);
    result_ = new QLabel(this);
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(result_);
    auto* buttons = new QDialogButtonBox(this);
    install_ = buttons->addButton(Text(ids::kInstallerInstall), QDialogButtonBox::AcceptRole);
    remove_ = buttons->addButton(Text(ids::kInstallerRemove), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(Text(ids::kInstallerClose), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    install_->setDefault(true);
    connect(install_, &QPushButton::clicked, this, [this] { Run(true); });
    connect(remove_, &QPushButton::clicked, this, [this] { Run(false); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void InstallerWindow::Run(bool install) {
    const InstallerOutcome outcome =
        RunInstallerAction(install ? InstallerAction::Install : InstallerAction::Remove, own_path_);
    result_->setText(QString::fromStdString(outcome.message));
    // A window does not follow its wrapped labels' height by itself: it grows to show the result whole.
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height()) resize(width(), needed);
}

}  // namespace skenvara
