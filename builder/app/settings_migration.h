#pragma once
// Taking over an older builder's settings. Each version keeps its settings in a folder of its own under the
// configuration root (<root>/<version>/Skenvara.ini and whatever else it keeps there); the oldest
// builders kept one file, <root>/Skenvara.ini. When this version has no folder yet, the newest older
// version's folder (or that old file) is copied, so that preferences, placement, paths and the Make and
// FTP settings carry over. Nothing is ever deleted.
#include <QString>
#include <QStringList>

namespace skenvara {

class Notifier;

// The versions whose settings a builder takes over, newest first: "25.10", "25.00", ..., "1.00".
const QStringList& AcceptedSettingsVersions();

// Copies a settings tree: a file, or a folder with its files and subfolders (symbolic links and other
// special files are left out). The copy is made under a temporary name beside `target` and renamed into
// place only when it is whole, so that a failed copy never looks like settings that were taken over.
class CRegistryCopier {
public:
    // Caps that keep a damaged or hostile tree from filling the disk or recursing without end.
    static constexpr qint64 kMaxFileBytes = qint64(16) << 20;
    static constexpr int kMaxEntries = 10000;
    static constexpr int kMaxDepth = 16;

    // False (with `error`) when the source cannot be read whole, `target` already exists, or the copy
    // cannot be written.
    bool CopyTree(const QString& source, const QString& target, QString* error = nullptr);
    // The same into a new folder `target` that holds the copy under the name `name`.
    bool CopyTreeInto(const QString& source, const QString& target, const QString& name,
                      QString* error = nullptr);
};

// The newest accepted version that has a settings folder under `root`, or "" when none has.
QString FindNewestVersion(const QString& root);

// Takes over older settings for `version` (one of AcceptedSettingsVersions()) under `root`. True when
// there was nothing to do or the copy succeeded; on failure shows "Error during copying of reg entries!"
// through `notifier` and returns false.
bool MigrateSettings(const QString& root, const QString& version, Notifier& notifier);

}  // namespace skenvara
