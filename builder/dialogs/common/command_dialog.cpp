/*
 * Builds the frame shared by command dialogs: a content layout above a row of OK and Cancel, plus
 * an optional Comment button, with OK closing only when the subclass's Commit() succeeds. On the
 * first show the focus moves to the first focusable content control, choosing the checked radio of
 * a group and selecting a line edit's text. SetCaption titles the dialog from the owning command
 * and widens it through KeepCaptionWhole. EditComment copies an accepted description into the
 * label given to AddCommentButton and re-titles the dialog with it.
 */
#include "builder/dialogs/common/command_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "builder/controls/window_fit.h"
#include "builder/dialogs/common/description_dialog.h"
#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"

namespace skenvara {
namespace {

// A group of radios is entered at its checked radio, as tabbing into it does.
QWidget* CheckedRadioOfGroup(QWidget* w) {
    auto* radio = qobject_cast<QRadioButton*>(w);
    // Only an unchecked, auto-exclusive radio that has a parent is redirected; any other widget is
    // returned as it is.
    if (!radio || radio->isChecked() || !radio->autoExclusive() || !radio->parentWidget()) return w;
    // The group is taken as the radios directly under the same parent; if none of them is checked
    // and enabled, the radio found first stays.
    for (QRadioButton* sibling :
         radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (sibling->isChecked() && sibling->autoExclusive() && sibling->isEnabled()) return sibling;
    return w;
}

}  // namespace

CommandDialog::CommandDialog(const CCommand& owner, QWidget* parent)
    : QDialog(parent),
      owner_(owner),
      content_(new QVBoxLayout),
      buttons_(new QHBoxLayout),
      ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)) {
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons_->addStretch(1);
    buttons_->addWidget(ok_);
    buttons_->addWidget(cancel_);
    auto* frame = new QVBoxLayout(this);
    frame->addLayout(content_);
    frame->addLayout(buttons_);
    setModal(true);
}

void CommandDialog::showEvent(QShowEvent* event) {
    // shown_ limits this to the first show, so later shows do not move the focus.
    if (!shown_) {
        shown_ = true;
        FocusFirstControl();
    }
    QDialog::showEvent(event);
}

void CommandDialog::FocusFirstControl() {
    // The buttons are made before the content, so they lead the focus chain; as a ring it already runs
    // content, Comment, OK, Cancel, so the first control is the first one after them.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        // Skips the three buttons and any widget outside this dialog.
        if (w == ok_ || w == cancel_ || w == comment_ || !isAncestorOf(w)) continue;
        // The same tests that decide whether tabbing would stop on a widget: tab focus, enabled
        // and visible.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            QWidget* first = CheckedRadioOfGroup(w);
            first->setFocus(Qt::TabFocusReason);
            // As tabbing into it would: the field's text is selected, so what is typed replaces it.
            if (auto* edit = qobject_cast<QLineEdit*>(first->focusProxy() ? first->focusProxy() : first))
                edit->selectAll();
            return;
        }
    }
}

void CommandDialog::accept() {
    if (Commit()) QDialog::accept();
}

void CommandDialog::AddCommentButton(CCommandLabel* label, bool restore_default) {
    label_ = label;
    restore_default_ = restore_default;
    comment_ = new QPushButton(tr("Co&mment..."), this);
    comment_->setObjectName("comment");
    // Index 0 puts Comment before the stretch, at the left of the row.
    buttons_->insertWidget(0, comment_);
    connect(comment_, &QPushButton::clicked, this, &CommandDialog::EditComment);
}

void CommandDialog::SetCaption(const std::string& suffix) {
    const QString caption = FormatCommandCaption(owner_, suffix);
    setWindowTitle(caption);
    KeepCaptionWhole(this);
}

void CommandDialog::EditComment() {
    CDescriptionDlg dialog(*label_, owner_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    label_->CopyFrom(dialog.label());
    SetCaption(label_->text);
    // Hands the default button and the focus back from Comment to OK.
    if (restore_default_) RestoreDefaultButton(comment_, ok_);
}

bool CommandDialog::ReadInteger(QLineEdit* field, int lo, int hi, int32_t& out) {
    const FieldResult<int> r = ReadIntegerField(field->text().toStdString(), lo, hi);
    if (!r.ok()) {
        ReportFieldError(field, r.error);
        return false;
    }
    out = *r.value;
    return true;
}

}  // namespace skenvara
