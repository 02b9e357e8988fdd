/*
 * Helpers shared by the dialogs: caption text, handing the default button back to OK, reporting a
 * refused field, and picking a colour through the services' chooser when one is installed, else
 * through the standard Qt colour dialog.
 */
#include "builder/dialogs/common/dialog_support.h"

#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>

#include "engine/base/notifier.h"

namespace skenvara {
QString FormatCommandCaption(const CCommand& command, const std::string& suffix) {
    QString caption = ToQString(CommandTypeName(command.GetType()));
    // An empty suffix gives the bare type name, with no trailing " - ".
    if (!suffix.empty()) caption += " - " + ToQString(suffix);
    return caption;
}

void RestoreDefaultButton(QPushButton* button, QPushButton* ok) {
    if (button) button->setDefault(false);
    if (ok) {
        ok->setDefault(true);
        ok->setFocus();
    }
}

void ReportFieldError(QWidget* field, const std::string& message) {
    GetNotifier().MessageBox(message, MessageIcon::Exclamation, MessageButtons::Ok);
    // A null field only shows the message; otherwise the field is focused and a line edit's text
    // selected, so typing replaces it.
    if (!field) return;
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

std::optional<ColorRef> ChooseColour(BuilderServices& services, ColorRef initial, QWidget* parent) {
    // An installed chooser decides alone, its nullopt included; the Qt dialog is only the
    // fallback.
    if (const ColourChooser& choose = services.choose_colour) return choose(initial, parent);
    const QColor start(GetRValue(initial), GetGValue(initial), GetBValue(initial));
    const QColor chosen = QColorDialog::getColor(start, parent);
    // getColor returns an invalid colour when its dialog is cancelled.
    if (!chosen.isValid()) return std::nullopt;
    return MakeRgb(chosen.red(), chosen.green(), chosen.blue());
}

}  // namespace skenvara
