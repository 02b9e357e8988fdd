#include "builder/profile/builder_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace skenvara {
namespace {

QString g_root_override;
std::unique_ptr<QSettings> g_profile;

}  // namespace

QString BuilderVersionText() {
    return QStringLiteral("25.10");
}

QString BuilderConfigRoot() {
    if (!g_root_override.isEmpty()) return g_root_override;
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/skenvara");
}

QString BuilderProfilePath(const QString& version_text) {
    return BuilderConfigRoot() + QStringLiteral("/") + version_text + QStringLiteral("/Skenvara.ini");
}

void SetBuilderConfigRootForTesting(const QString& root) {
    g_root_override = root;
    g_profile.reset();
}

QSettings& BuilderProfile() {
    if (!g_profile) {
        const QString path = BuilderProfilePath(BuilderVersionText());
        // The settings name the user's folders, servers and accounts: the folder is the user's alone.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        g_profile = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *g_profile;
}

int GetProfileInt(const QString& section, const QString& entry, int fallback) {
    bool ok = false;
    const int value = BuilderProfile().value(section + QLatin1Char('/') + entry).toInt(&ok);
    return ok ? value : fallback;
}

QString GetProfileString(const QString& section, const QString& entry, const QString& fallback) {
    const QVariant value = BuilderProfile().value(section + QLatin1Char('/') + entry);
    return value.isValid() ? value.toString() : fallback;
}

bool WriteProfileInt(const QString& section, const QString& entry, int value) {
    QSettings& s = BuilderProfile();
    s.setValue(section + QLatin1Char('/') + entry, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    QSettings& s = BuilderProfile();
    s.setValue(section + QLatin1Char('/') + entry, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace skenvara
