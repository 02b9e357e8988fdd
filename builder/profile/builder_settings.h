#pragma once
// The builder's settings, typed: each value is read and written by its row in setting_keys.h, where its
// default stands once. One QSettings (INI) on this version's file, opened on first use so that a
// migration can put an older version's file in place before.
#include <QSettings>
#include <QString>
#include <memory>

#include "builder/profile/setting_keys.h"

namespace skenvara {

class BuilderSettings {
public:
    explicit BuilderSettings(QString config_root);
    ~BuilderSettings();
    BuilderSettings(const BuilderSettings&) = delete;
    BuilderSettings& operator=(const BuilderSettings&) = delete;

    const QString& config_root() const { return config_root_; }
    // This version's settings file.
    QString path() const;

    int Get(const IntSetting& setting);
    QString Get(const TextSetting& setting);
    // A folder value, or the documents folder when none is stored.
    QString Folder(const TextSetting& setting);
    // False when the value could not be written to the file.
    bool Set(const IntSetting& setting, int value);
    bool Set(const TextSetting& setting, const QString& value);
    void Remove(const TextSetting& setting);

    // The recent file list's entry `number` (1 to 4).
    QString RecentFile(int number);
    bool SetRecentFile(int number, const QString& path);

    // The file itself: for the settings migration and for tests that check the stored names.
    QSettings& store();

private:
    bool Write(const QString& key, const QVariant& value);

    QString config_root_;
    std::unique_ptr<QSettings> store_;
};

}  // namespace skenvara
