/*
 * Builds the frame shared by command dialogs: a content layout above a button row of OK and
 * Cancel, with an optional Comment button placed at the row's front. OK goes through the
 * overridden accept(), which closes the dialog only when the subclass's Commit() succeeds.
 * EditComment edits the label pointer that AddCommentButton stored and re-titles the dialog from
 * it.
 */
#include "builder/dialogs/command_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "builder/dialogs/description_dialog.h"
#include "builder/dialogs/dialog_support.h"
#include "builder/dialogs/field_values.h"

namespace skenvara {

CommandDialog::CommandDialog(const CCommand& owner, QWidget* parent)
    : QDialog(parent),
      owner_(owner),
      content_(new QVBoxLayout),
      buttons_(new QHBoxLayout),
      ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
    // OK is the default so Enter accepts, and its click reaches the overridden accept(), so
    // Commit() still guards closing.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_->addStretch(1);
    buttons_->addWidget(ok_);
    buttons_->addWidget(cancel_);
    // Giving the dialog as parent installs this layout as the dialog's own; content_ and buttons_
    // are placed inside it in that order.
    auto* frame = new QVBoxLayout(this);
    frame->addLayout(content_);
    frame->addLayout(buttons_);
    setModal(true);
}

void CommandDialog::accept() {
    if (Commit()) QDialog::accept();
}

void CommandDialog::AddCommentButton(CCommandLabel* label, bool restore_default) {
    label_ = label;
    restore_default_ = restore_default;
    comment_ = new QPushButton(tr("Co&mment..."), this);
    comment_->setObjectName("comment");
    // Index 0 puts Comment before the stretch, so it sits at the left while OK and Cancel stay
    // right.
    buttons_->insertWidget(0, comment_);
    connect(comment_, &QPushButton::clicked, this, &CommandDialog::EditComment);
}

void CommandDialog::SetCaption(const std::string& suffix) {
    setWindowTitle(FormatCommandCaption(owner_, suffix));
}

void CommandDialog::EditComment() {
    CDescriptionDlg dialog(*label_, owner_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    label_->CopyFrom(dialog.label());
    SetCaption(label_->text);
    // Hands the default button and the focus back from Comment to OK, so Enter accepts again.
    if (restore_default_) RestoreDefaultButton(comment_, ok_);
}

bool CommandDialog::ReadInteger(QLineEdit* field, int lo, int hi, int32_t& out) {
    // On a refusal the field gets the focus, `out` is left as it was and the dialog stays open.
    const FieldResult<int> r = ReadIntegerField(field->text().toStdString(), lo, hi);
    if (!r.ok()) {
        ReportFieldError(field, r.error);
        return false;
    }
    out = *r.value;
    return true;
}

}  // namespace skenvara
