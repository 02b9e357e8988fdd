/*
 * Keeps profile values in an INI file through a QSettings subclass, with each key formed from an
 * optional section and a name. Every read and write holds the shared mutex. Each write or removal
 * syncs to disk at once and reapplies mode 0600, and a failed sync is reported as false. The
 * constructor prepares the private folder and file before any value can be written.
 */
#include "runtime/app/qt_profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace skenvara {
namespace {

// Without a section the value stands at the top of the file.
QString Key(std::string_view section, std::string_view name) {
    const QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // For example, section "A" and name "b" give "A/b", and an empty section gives just "b".
    return section.empty()
               ? key
               : QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + "/" + key;
}

}  // namespace

QtProfileStore::QtProfileStore(const QString& path) : path_(path), settings_(path, mutex_) {
    const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ::chmod(folder.constData(), 0700);
    // Created private before the first write, so that no moment exists where it is readable by others.
    const QByteArray file = path.toLocal8Bit();
    // There is no O_TRUNC, so an existing profile keeps its values; a failed open is ignored and
    // chmod follows regardless.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    ::chmod(file.constData(), 0600);
}

// Callers must already hold mutex_; every caller here locks before calling.
bool QtProfileStore::SyncLocked() {
    settings_.sync();
    ::chmod(path_.toLocal8Bit().constData(), 0600);
    return settings_.status() == QSettings::NoError;
}

std::optional<int> QtProfileStore::ReadInt(std::string_view section, std::string_view name) const {
    std::lock_guard lock(mutex_);
    bool ok = false;
    // A missing key or text that does not parse as an int leaves ok false, which gives nullopt.
    const int v = settings_.value(Key(section, name)).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<std::string> QtProfileStore::ReadText(std::string_view section, std::string_view name) const {
    std::lock_guard lock(mutex_);
    const QVariant v = settings_.value(Key(section, name));
    // Only a missing key gives nullopt; a stored empty string comes back as "".
    return v.isValid() ? std::optional<std::string>(v.toString().toStdString()) : std::nullopt;
}

bool QtProfileStore::WriteInt(std::string_view section, std::string_view name, int value) {
    std::lock_guard lock(mutex_);
    settings_.setValue(Key(section, name), value);
    return SyncLocked();
}

bool QtProfileStore::WriteText(std::string_view section, std::string_view name, const std::string& value) {
    std::lock_guard lock(mutex_);
    settings_.setValue(Key(section, name), QString::fromStdString(value));
    return SyncLocked();
}

bool QtProfileStore::RemoveValue(std::string_view section, std::string_view name) {
    std::lock_guard lock(mutex_);
    // An absent key needs no write, so this reports success without syncing.
    if (!settings_.contains(Key(section, name))) return true;
    settings_.remove(Key(section, name));
    return SyncLocked();
}

}  // namespace skenvara
