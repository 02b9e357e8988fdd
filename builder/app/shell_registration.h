#pragma once
// The project file type in the user's desktop: a shared-mime-info type for ".vdq", a desktop entry that
// opens such files with this builder, icons for both, and an empty project among the "Create New"
// templates. Everything lives under the user's data folder; "/u" removes exactly what was written.
#include <QString>
#include <QStringList>

namespace skenvara {

// The files that registration writes, relative to the data folder.
QStringList ShellRegistrationFiles();

// Writes the registration for `program_path` (absolute) under `data_home` ($XDG_DATA_HOME). Files that
// already hold the right text are left alone; when anything changed, the desktop's caches are refreshed
// (update-mime-database, update-desktop-database) in the background when those programs are installed.
// False (with `error`) when a file could not be written; start-up goes on regardless.
bool RegisterProjectType(const QString& data_home, const QString& program_path, QString* error = nullptr);

// Removes what RegisterProjectType wrote and refreshes the caches. Missing files are not an error.
void UnregisterProjectType(const QString& data_home);

// The Exec= value of a desktop entry that runs `program_path` with one file: the path quoted and
// escaped as the desktop entry rules ask, then "%f". "" for a path that no desktop entry can hold.
QString DesktopExecLine(const QString& program_path);

}  // namespace skenvara
