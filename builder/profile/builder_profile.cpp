/*
 * Works out where the settings live: $XDG_CONFIG_HOME, or ~/.config when that variable is empty or
 * relative, then "skenvara", a version folder and Skenvara.ini.
 */
#include "builder/profile/builder_profile.h"

#include <QDir>

namespace skenvara {

QString BuilderVersionText() {
    return QStringLiteral("25.10");
}

QString BuilderConfigRoot() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/skenvara");
}

QString BuilderProfilePath(const QString& config_root, const QString& version_text) {
    // For example, "/home/u/.config/skenvara" and "25.10" give
    // "/home/u/.config/skenvara/25.10/Skenvara.ini".
    return config_root + QStringLiteral("/") + version_text + QStringLiteral("/Skenvara.ini");
}

}  // namespace skenvara
