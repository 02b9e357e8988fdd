#pragma once
// What the builder's command line asks for: a project file to open, "/u" to remove the registrations and
// settings, and a few switches of our own for tests and measurements (they never count as arguments).
#include <QString>
#include <QStringList>

namespace skenvara {

struct BuilderCommandLine {
    // The arguments as the user gave them, without the program name and without our own switches.
    QStringList arguments;
    // The project file named on the command line ("" for none), as given (possibly relative).
    QString file_name;
    // Exactly one argument, and it is "u" after an optional "-" or "/" in either case.
    bool unregister = false;
    // "--no-splash": start without the splash window.
    bool show_splash = true;
    // "--print-open": write "open <path>" to standard output for every project the builder opens.
    bool print_open = false;
    // "--quit-when-shown": end as soon as the main window is shown (start-up measurements).
    bool quit_when_shown = false;
    // "--no-start-dialogs": no upgrade warning or start window after the first show (tests that drive the
    // main window).
    bool start_dialogs = true;
};

BuilderCommandLine ParseBuilderCommandLine(const QStringList& arguments);

// "u", "-u", "/u" in either case.
bool IsUnregisterArgument(const QString& argument);

}  // namespace skenvara
