#pragma once
// What every page of the sequence wizard shares: its results, the question before leaving the wizard and
// the page's help file.
#include <QString>

class QPushButton;
class QWidget;

namespace skenvara {

class BuilderServices;

// Controls carry their id in their object name, where tests find them.
template <class T>
T* WithControlId(T* widget, int id) {
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    return widget;
}

// A push button with its control id that Enter does not press while it has the focus (the page's default
// button keeps Enter).
QPushButton* WizardButton(const QString& text, int id, QWidget* parent);

// "Are you sure you want to exit Wizard?" with Yes and No, No being the default; true for Yes.
bool ConfirmExitWizard(BuilderServices& services, QWidget* parent);

// Opens the page's help, "Help/<page>" in the program's folder (such as "wizard_step1.html").
void OpenWizardHelp(BuilderServices& services, QWidget* parent, const QString& page);

}  // namespace skenvara
