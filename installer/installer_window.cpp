#include "installer/installer_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "installer/installer_run.h"
#include "make/install/installer_payload.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace ids = strings::runtime;

namespace {

QString Text(int id, const std::string& first = {}) {
    return QString::fromStdString(InstallerText(id, first));
}

// The installer's texts as its labels show them: wrapped where the words allow, but a line that begins
// with four blanks is a command to copy, which stays whole on a line of its own (the toolkit would break
// it after a hyphen).
QString LabelText(const std::string& text) {
    QString html;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("    ")))
            html += QStringLiteral("<div style=\"white-space:pre; margin-left:16px\">%1</div>")
                        .arg(line.mid(4).toHtmlEscaped());
        else
            html += QStringLiteral("<div>%1</div>")
                        .arg(line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped());
    }
    return html;
}

QLabel* MakeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Packages and commands to copy.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

InstallerWindow::InstallerWindow(std::string own_path, const std::string& notice, QWidget* parent)
    : QDialog(parent), own_path_(std::move(own_path)) {
    setWindowTitle(Text(ids::kInstallerTitle));
    auto* layout = new QVBoxLayout(this);
    std::string text = InstallerText(ids::kInstallerIntro, SaverNameFromInstallerPath(own_path_));
    if (!notice.empty()) text += "\n\n" + notice;
    QLabel* intro = MakeLabel(this);
    intro->setText(LabelText(text));
    layout->addWidget(intro);
    result_ = MakeLabel(this);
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
    result_->setText(LabelText(outcome.message));
    // A window does not follow its wrapped labels by itself: it grows to show the result whole, as wide as
    // its commands and then as high as its lines.
    layout()->activate();
    const int wide = std::max(width(), layout()->minimumSize().width());
    const int needed = layout()->totalHeightForWidth(wide);
    if (wide > width() || needed > height()) resize(wide, std::max(height(), needed));
}

}  // namespace skenvara
