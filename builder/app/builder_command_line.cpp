/*
 * Splits the builder's own "--" switches from the user's arguments, then reads what is left. "/u"
 * counts only as the sole argument, and otherwise the first non-empty argument that is not an
 * unregister switch becomes the file.
 */
#include "builder/app/builder_command_line.h"

namespace skenvara {

bool IsUnregisterArgument(const QString& argument) {
    QString rest = argument;
    // Only one leading "-" or "/" is stripped: "/U" matches, "--u" becomes "-u" and does not.
    if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('/'))) rest.remove(0, 1);
    return rest.compare(QLatin1String("u"), Qt::CaseInsensitive) == 0;
}

BuilderCommandLine ParseBuilderCommandLine(const QStringList& arguments) {
    BuilderCommandLine line;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--no-splash")) {
            line.show_splash = false;
        } else if (argument == QLatin1String("--print-open")) {
            line.print_open = true;
        } else if (argument == QLatin1String("--quit-when-shown")) {
            line.quit_when_shown = true;
        } else if (argument == QLatin1String("--no-start-dialogs")) {
            line.start_dialogs = false;
        } else {
            line.arguments.append(argument);
        }
    }
    line.unregister = line.arguments.size() == 1 && IsUnregisterArgument(line.arguments.front());
    // A switch is not a file; a path that merely starts with "/" is (this is not the Windows shell).
    for (const QString& argument : line.arguments) {
        // A bare "u" is never a switch, so with {"u", "x"} the file is "u"; with {"/u", "x"}, "/u"
        // is skipped and the file is "x".
        const bool is_switch = argument != QLatin1String("u") && IsUnregisterArgument(argument);
        if (!is_switch && !argument.isEmpty() && !line.unregister) {
            line.file_name = argument;
            break;
        }
    }
    return line;
}

}  // namespace skenvara
