#pragma once
// What every command dialog shares: the caption rule, the default-button rule, how a refused field is
// reported, and the colour chooser (a hook, so that tests can answer it).
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "builder/profile/builder_services.h"
#include "engine/model/command.h"
#include "platform/canvas/colour.h"

class QDialog;
class QPushButton;
class QWidget;

namespace skenvara {

// The type name of `command`, then " - " and `suffix` when the suffix is not empty.
QString FormatCommandCaption(const CCommand& command, const std::string& suffix);

// After a sub-dialog opened by `button` returned OK: `button` stops being the default button, OK becomes
// it again and takes the focus.
void RestoreDefaultButton(QPushButton* button, QPushButton* ok);

// Shows a validation message through the installed notifier and puts the focus back on `field` (its text
// selected), where the user corrects it.
void ReportFieldError(QWidget* field, const std::string& message);

// Picks a colour starting at `initial` (in the services' chooser, or the toolkit's colour dialog); nullopt
// when the user cancels.
std::optional<ColorRef> ChooseColour(BuilderServices& services, ColorRef initial, QWidget* parent);

inline QString ToQString(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace skenvara
