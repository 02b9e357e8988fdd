#include "runtime/app/qt_profile_store.h"

namespace skenvara {
namespace {

QString Key(const std::string& section, const std::string& key) {
    return QString::fromStdString(section + "/" + key);
}

}  // namespace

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
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

bool QtProfileStore::WriteString(const std::string& section, const std::string& key,
                                 const std::string& value) {
    std::lock_guard lock(mutex_);
    settings_.setValue(Key(section, key), QString::fromStdString(value));
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

}  // namespace skenvara
