#pragma once
// Every message box and question of the builder's windows, and every hand-over to another program (a
// file or a link opened with the desktop's default application), passes through these functions with the
// window's services, so that tests can answer and record them without a modal window or a started
// program.
#include <QString>
#include <functional>
#include <string_view>

#include "builder/profile/builder_services.h"
#include "engine/base/notifier.h"

class QWidget;

namespace skenvara {

// Shows `text` modally over `parent` and returns IDOK, IDCANCEL, IDYES or IDNO. `default_no` makes No the
// default button of a question whose careless Enter must not agree.
int FrameMessageBox(BuilderServices& services, QWidget* parent, const QString& text, MessageIcon icon,
                    MessageButtons buttons, bool default_no = false);
// The short warning sound of a refused action (a paste of nothing usable).
void FrameBeep(BuilderServices& services);
// Opens a file or a link with the desktop's default application; false when that could not start.
bool OpenExternally(BuilderServices& services, const QString& url);

// What a hand-over gives the desktop, for the words said when nothing there opens it.
enum class HandOver {
    Page,    // a web address or a page's file, for the browser
    Mail,    // a "mailto:" link, for the mail program
    Folder,  // a folder, for the file manager
};

// Hands `target` to the desktop's default application (xdg-open) without waiting for it. When nothing
// opens it (no opener, or the opener finds no program for it and gives up), says so over `parent` (or,
// once that has gone, the active window), as Help Topics does, with what to open by hand. A mail link or
// web address with control characters, and a web address that is neither http nor https, is refused
// unopened. False when it is known at once that nothing opened it.
bool OpenOrTell(BuilderServices& services, QWidget* parent, const QString& target, HandOver what);

// A page shipped in the program's folder (`relative`, such as "Help/index.html"), opened with the desktop's
// browser; a page that is not there, or that nothing can show, is named in a message instead. False when it
// was not opened.
bool OpenProgramPage(BuilderServices& services, QWidget* parent, const QString& relative);

// The engine's messages (a command's check, the scene checks) as the builder's message boxes. Calls from
// another thread wait for the GUI thread to show the box.
class FrameNotifier : public Notifier {
public:
    explicit FrameNotifier(BuilderServices& services) : services_(services) {}
    int MessageBox(std::string_view text, MessageIcon icon, MessageButtons buttons) override;

private:
    BuilderServices& services_;
};

}  // namespace skenvara
