#pragma once
// The builder's settings: one INI file per program version under the user's configuration folder,
// with the sections and value names the program has always used ("Settings", "Recent File List", ...).
// Every version keeps its own file so that a newer builder can copy an older one's settings.
#include <QSettings>
#include <QString>
#include <memory>

namespace skenvara {

// "25.10": the program version as it names the settings of this version.
QString BuilderVersionText();
// $XDG_CONFIG_HOME (or ~/.config) + "/skenvara".
QString BuilderConfigRoot();
// The settings file of `version_text` ("25.10", "24.70", ...) under BuilderConfigRoot().
QString BuilderProfilePath(const QString& version_text);

// Tests point the store at a folder of their own; empty restores the default root.
void SetBuilderConfigRootForTesting(const QString& root);

// The store of this version (opened on first use, kept for the process).
QSettings& BuilderProfile();

int GetProfileInt(const QString& section, const QString& entry, int fallback);
QString GetProfileString(const QString& section, const QString& entry, const QString& fallback = {});
// False when the value could not be written to the file.
bool WriteProfileInt(const QString& section, const QString& entry, int value);
bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

}  // namespace skenvara
