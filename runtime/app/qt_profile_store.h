#pragma once
// The runtime's profile in an INI file per screen saver under the user's configuration folder. The update
// run writes it from its own thread, so every access takes the lock. The folder is private (0700) and the
// file 0600: it may hold a password that the user chose to keep there.
#include <QSettings>
#include <QString>
#include <mutex>
#include <string>

#include "runtime/profile_store.h"

namespace skenvara {

class QtProfileStore : public ProfileStore {
public:
    explicit QtProfileStore(const QString& path);
    int GetInt(const std::string& section, const std::string& key, int fallback) const override;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& fallback) const override;
    bool Has(const std::string& section, const std::string& key) const;
    bool Remove(const std::string& section, const std::string& key);
    const QString& path() const { return path_; }
    bool WriteInt(const std::string& section, const std::string& key, int value) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;

private:
    // The download thread writes values too: QSettings posts itself an update event for each change, and
    // that event is handled on the GUI thread under the same lock as every call.
    class LockedSettings : public QSettings {
    public:
        LockedSettings(const QString& path, std::mutex& mutex) : QSettings(path, IniFormat), mutex_(mutex) {}

    protected:
        bool event(QEvent* e) override {
            std::lock_guard lock(mutex_);
            return QSettings::event(e);
        }

    private:
        std::mutex& mutex_;
    };

    // Writes what is pending and keeps the file private; false when it could not be written.
    bool SyncLocked();

    QString path_;
    mutable std::mutex mutex_;
    mutable LockedSettings settings_;
};

}  // namespace skenvara
