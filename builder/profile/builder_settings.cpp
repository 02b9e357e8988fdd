/*
 * Reads and writes typed settings through one QSettings INI file that is opened lazily. Every
 * accessor goes through store(). On first use, store() creates the version folder if needed and
 * opens this version's file. Keys are "section/name", taken from the setting rows. A read falls
 * back to the row's default when the key is missing, or for numbers when it does not parse. Every
 * write goes through Write, which syncs at once and returns whether the file status is clean.
 */
#include "builder/profile/builder_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "builder/profile/builder_profile.h"
#include "platform/util/special_folders.h"

namespace skenvara {
namespace {

// Forms the key QSettings uses for a name in an INI group: "Make" and "SS Type" give "Make/SS
// Type".
QString Key(const char* section, const char* name) {
    return QString::fromLatin1(section) + QLatin1Char('/') + QString::fromLatin1(name);
}

}  // namespace

BuilderSettings::BuilderSettings(QString config_root) : config_root_(std::move(config_root)) {}

BuilderSettings::~BuilderSettings() = default;

QString BuilderSettings::path() const {
    return BuilderProfilePath(config_root_, BuilderVersionText());
}

QSettings& BuilderSettings::store() {
    if (!store_) {
        // The settings name the user's folders, servers and accounts: the folder is the user's alone.
        const QString folder = QFileInfo(path()).absolutePath();
        // The owner-only permissions are applied only when this call created the folder; a folder
        // that already exists keeps its own.
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Opening waits until first use so that a migration can put an older file at path() before
        // any read.
        store_ = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    }
    return *store_;
}

int BuilderSettings::Get(const IntSetting& setting) {
    bool ok = false;
    // A missing key or a stored non-number fails toInt, and the row's fallback is returned
    // instead.
    const int value = store().value(Key(setting.section, setting.name)).toInt(&ok);
    return ok ? value : setting.fallback;
}

QString BuilderSettings::Get(const TextSetting& setting) {
    const QVariant value = store().value(Key(setting.section, setting.name));
    // A key stored with an empty value is still valid, so it reads as empty rather than as the
    // fallback.
    return value.isValid() ? value.toString() : QString::fromLatin1(setting.fallback);
}

QString BuilderSettings::Folder(const TextSetting& setting) {
    const QVariant value = store().value(Key(setting.section, setting.name));
    return value.isValid() ? value.toString()
                           : QString::fromStdString(GetSpecialFolderPath(SpecialFolder::Documents));
}

bool BuilderSettings::Set(const IntSetting& setting, int value) {
    return Write(Key(setting.section, setting.name), value);
}

bool BuilderSettings::Set(const TextSetting& setting, const QString& value) {
    return Write(Key(setting.section, setting.name), value);
}

void BuilderSettings::Remove(const TextSetting& setting) {
    store().remove(Key(setting.section, setting.name));
}

// Entry 2 reads "Recent File List/File2"; a missing entry gives an empty string.
QString BuilderSettings::RecentFile(int number) {
    return store()
        .value(Key(setting::kRecentFileSection, setting::kRecentFilePrefix) + QString::number(number))
        .toString();
}

bool BuilderSettings::SetRecentFile(int number, const QString& path) {
    return Write(Key(setting::kRecentFileSection, setting::kRecentFilePrefix) + QString::number(number),
                 path);
}

bool BuilderSettings::Write(const QString& key, const QVariant& value) {
    QSettings& s = store();
    s.setValue(key, value);
    // Syncing after each write puts the value on disk at once, so status() reports whether this
    // write reached the file.
    s.sync();
    return s.status() == QSettings::NoError;
}

}  // namespace skenvara
