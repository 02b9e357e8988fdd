#pragma once
// The runtime's profile in an INI file per screen saver under the user's configuration folder (and the
// machine calibration in the file they share). The update run writes it from its own thread, so every
// access takes the lock. The folder is private (0700) and the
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
    const QString& path() const { return path_; }

protected:
    std::optional<int> ReadInt(std::string_view section, std::string_view name) const override;
    std::optional<std::string> ReadText(std::string_view section, std::string_view name) const override;
    bool WriteInt(std::string_view section, std::string_view name, int value) override;
    bool WriteText(std::string_view section, std::string_view name, const std::string& value) override;
    bool RemoveValue(std::string_view section, std::string_view name) override;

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
