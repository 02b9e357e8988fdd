#include "runtime/app/qt_profile_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace skenvara {
namespace {

// Without a section the value stands at the top of the file.
QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section.empty() ? key : section + "/" + key);
}

}  // namespace

QtProfileStore::QtProfileStore(const QString& path) : path_(path), settings_(path, mutex_) {
    const QByteArray folder = QFileInfo(path).absolutePath().toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ::chmod(folder.constData(), 0700);
    // Created private before the first write, so that no moment exists where it is readable by others.
    const QByteArray file = path.toLocal8Bit();
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    ::chmod(file.constData(), 0600);
}

bool QtProfileStore::SyncLocked() {
    settings_.sync();
    ::chmod(path_.toLocal8Bit().constData(), 0600);
    return settings_.status() == QSettings::NoError;
}

int QtProfileStore::GetInt(const std::string& section, const std::string& key, int fallback) const {
    std::lock_guard lock(mutex_);
    bool ok = false;
    const int v = settings_.value(Key(section, key)).toInt(&ok);
    return ok ? v : fallback;
}

std::string QtProfileStore::GetString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    const QVariant v = settings_.value(Key(section, key));
    return v.isValid() ? v.toString().toStdString() : fallback;
}

bool QtProfileStore::Has(const std::string& section, const std::string& key) const {
    std::lock_guard lock(mutex_);
    return settings_.contains(Key(section, key));
}

bool QtProfileStore::WriteInt(const std::string& section, const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    settings_.setValue(Key(section, key), value);
    return SyncLocked();
}

bool QtProfileStore::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) {
    std::lock_guard lock(mutex_);
    settings_.setValue(Key(section, key), QString::fromStdString(value));
    return SyncLocked();
}

bool QtProfileStore::Remove(const std::string& section, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!settings_.contains(Key(section, key))) return true;
    settings_.remove(Key(section, key));
    return SyncLocked();
}

}  // namespace skenvara
