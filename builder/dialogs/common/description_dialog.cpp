#include "builder/dialogs/common/description_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "builder/dialogs/common/dialog_support.h"
#include "builder/dialogs/common/field_values.h"

namespace skenvara {

CDescriptionDlg::CDescriptionDlg(const CCommandLabel& label, const CCommand& owner, QWidget* parent)
    : CommandDialog(owner, parent), text_(new QLineEdit(this)) {
    label_.CopyFrom(label);
    auto* caption = new QLabel(tr("Your command &description"), this);
    caption->setBuddy(text_);
    content()->addWidget(caption);
    content()->addWidget(text_);
    const QString text = ToQString(label_.text);
    // Typing stops at 50 characters; a longer label read from a file is shown whole (the field would
    // silently cut it) and refused on OK until the user shortens it.
    text_->setMaxLength(std::max<int>(kMaxChars, text.size()));
    text_->setText(text);
    SetCaption("Description");
}

bool CDescriptionDlg::Commit() {
    const FieldResult<std::string> r = ReadTextField(text_->text().toStdString(), kMaxChars);
    if (!r.ok()) {
        ReportFieldError(text_, r.error);
        return false;
    }
    label_.text = *r.value;
    return true;
}

}  // namespace skenvara
