/*
 * Shows a Comment command's text in one line edit and, on Commit, writes the edited text back to a
 * private copy that callers read through comment().
 */
#include "builder/dialogs/simple/comment_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <limits>

#include "builder/dialogs/common/dialog_support.h"

namespace skenvara {

CCommentDlg::CCommentDlg(const CComment& comment, QWidget* parent)
    : CommandDialog(comment, parent), text_(new QLineEdit(this)) {
    comment_.CopyFrom(comment);
    auto* caption = new QLabel(tr("&Comment"), this);
    caption->setBuddy(text_);
    content()->addWidget(caption);
    content()->addWidget(text_);
    // Lifts QLineEdit's default maximum length so long stored text is not cut when it is loaded.
    text_->setMaxLength(std::numeric_limits<int>::max());
    text_->setText(ToQString(comment_.text));
    setWindowTitle(tr("Comment"));
}

bool CCommentDlg::Commit() {
    // Commit always accepts, storing any text, empty included.
    comment_.text = text_->text().toStdString();
    return true;
}

}  // namespace skenvara
