/*
 * Builds the question shown when a folder holds more images than the limit. A warning icon sits
 * beside two texts that carry the limit and the folder's count. Below them are OK, Cancel and Load
 * all buttons, and each ends the dialog with its own result code. Every widget gets its control id
 * through WithControlId.
 */
#include "builder/wizard/pages/folder_limit_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "builder/controls/builder_string.h"
#include "builder/wizard/pages/wizard_step_dialog.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// The texts hold the count as "%d".
QString WithNumber(int text_id, int n) {
    // Every "%d" is replaced, so a text with two markers shows the number twice, and a text with
    // none shows no number.
    return BuilderString(text_id).replace(QStringLiteral("%d"), QString::number(n));
}

}  // namespace

CFolderLimitDlg::CFolderLimitDlg(int limit, int count, QWidget* parent)
    : QDialog(parent),
      first_(WithControlId(new QLabel(WithNumber(strings::builder::kFolderLimitFirst, limit), this), 1234)),
      total_(WithControlId(new QLabel(WithNumber(strings::builder::kFolderLimitTotal, count), this), 1248)),
      ok_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardOkButton), this), 1)),
      cancel_(WithControlId(new QPushButton(BuilderString(strings::builder::kWizardCancelButton), this), 2)),
      load_all_(
          WithControlId(new QPushButton(BuilderString(strings::builder::kFolderLimitLoadAll), this), 1348)) {
    setWindowTitle(BuilderString(strings::builder::kFolderLimitCaption));
    auto* icon = WithControlId(new QLabel(this), 397);
    // The icon takes the style's message box icon size, so it matches a standard message box.
    const int icon_size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(icon_size));
    // Only the total text wraps. Its minimum width keeps the dialog from shrinking that text to a
    // narrow column of words.
    total_->setWordWrap(true);
    total_->setMinimumWidth(360);

    auto* texts = new QVBoxLayout;
    texts->addWidget(first_);
    texts->addWidget(total_);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {ok_, cancel_, load_all_}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Enter presses OK, which keeps the first images.
    ok_->setDefault(true);

    // done() makes exec() return the enum value. Cancel returns kLoadNone, the same value reject
    // gives.
    connect(ok_, &QPushButton::clicked, this, [this] { done(kKeepFirst); });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(kLoadNone); });
    connect(load_all_, &QPushButton::clicked, this, [this] { done(kLoadAll); });
}

}  // namespace skenvara
