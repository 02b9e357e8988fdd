#pragma once
// The project file dialogs: Open and Save As start in the folder of the last project dialog and remember
// it ("DocPath"), list the project filter and then "All Files (*.*)", and Save As proposes only the
// file title.
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace skenvara {

class BuilderServices;
class BuilderSettings;

class CDocManagerEx {
public:
    // The folder the next dialog starts in: "DocPath" of `settings`, or the documents folder.
    static QString StartFolder(BuilderSettings& settings);
    // Asks for a project file to open (`open`) or to save as; `proposed` is the current path. Returns the
    // chosen path, or empty when the dialog was cancelled. The services may answer in place of the dialog
    // and keep the chosen folder.
    static QString DoPromptFileName(BuilderServices& services, QWidget* parent, const QString& proposed,
                                    const QString& title, bool open);
};

}  // namespace skenvara
