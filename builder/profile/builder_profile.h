#pragma once
// Where the builder's settings live: one INI file per program version under the user's configuration
// folder. Every version keeps its own file so that a newer builder can copy an older one's settings.
#include <QString>

namespace skenvara {

// "25.10": the program version as it names the settings of this version.
QString BuilderVersionText();
// $XDG_CONFIG_HOME (or ~/.config) + "/skenvara".
QString BuilderConfigRoot();
// The settings file of `version_text` ("25.10", "24.70", ...) under `config_root`.
QString BuilderProfilePath(const QString& config_root, const QString& version_text);

}  // namespace skenvara
