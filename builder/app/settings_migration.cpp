/*
 * Carries settings forward by copying the newest older version's folder, or the single old profile
 * file, into a folder for this version. TreeCopy walks the source recursively under the caps that
 * CRegistryCopier declares. CopyTreeInto first builds the copy in a temporary folder beside the
 * target and renames it into place only on success. FindNewestVersion picks the source, and
 * MigrateSettings ties these together and tells the user when the copy fails.
 */
#include "builder/app/settings_migration.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "engine/base/notifier.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {
namespace {

// One instance serves one whole copy: entries_ counts across the entire walk, so kMaxEntries caps
// the tree rather than each folder. The first failure writes `error` and stops the walk.
class TreeCopy {
public:
    explicit TreeCopy(QString* error) : error_(error) {}

    // The entry count rises before the kind is checked, so folders count toward the cap too.
    // Entries that are neither folder nor file, such as sockets or pipes, are skipped as a
    // success.
    bool CopyEntry(const QString& source, const QString& target, int depth) {
        const QFileInfo info(source);
        if (info.isSymLink()) return true;  // never followed: it could lead anywhere
        if (++entries_ > CRegistryCopier::kMaxEntries) return Fail(QStringLiteral("too many entries"));
        if (info.isDir()) return CopyFolder(source, target, depth);
        if (info.isFile()) return CopyFile(info, target);
        return true;
    }

private:
    // The root is depth 0, so folders down to depth 16 are copied. A target that already exists as
    // a folder is accepted. Names are sorted, so the walk order, and which entry reaches a cap,
    // does not vary between runs.
    bool CopyFolder(const QString& source, const QString& target, int depth) {
        if (depth > CRegistryCopier::kMaxDepth) return Fail(source + QStringLiteral(": nested too deeply"));
        if (::mkdir(QFile::encodeName(target).constData(), 0700) != 0 && !QFileInfo(target).isDir())
            return Fail(target + QStringLiteral(": cannot create the folder"));
        const QDir dir(source);
        if (!dir.isReadable()) return Fail(source + QStringLiteral(": cannot read the folder"));
        const QStringList names =
            dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names)
            if (!CopyEntry(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name, depth + 1))
                return false;
        return true;
    }

    // The size is checked before opening, and the reading is capped again afterwards. NewOnly
    // refuses to overwrite an existing target, and the copy ends up readable and writable by the
    // owner alone.
    bool CopyFile(const QFileInfo& info, const QString& target) {
        if (info.size() > CRegistryCopier::kMaxFileBytes)
            return Fail(info.filePath() + QStringLiteral(": too large"));
        QFile in(info.filePath());
        if (!in.open(QIODevice::ReadOnly))
            return Fail(info.filePath() + QStringLiteral(": ") + in.errorString());
        // Read one byte past the cap, in case the file grew since it was measured.
        const QByteArray bytes = in.read(CRegistryCopier::kMaxFileBytes + 1);
        if (bytes.size() > CRegistryCopier::kMaxFileBytes || in.error() != QFileDevice::NoError)
            return Fail(info.filePath() + QStringLiteral(": cannot be read whole"));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() ||
            !out.flush())
            return Fail(target + QStringLiteral(": ") + out.errorString());
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

    bool Fail(const QString& message) {
        if (error_) *error_ = message;
        return false;
    }

    QString* error_;
    int entries_ = 0;
};

QString VersionFolder(const QString& root, const QString& version) {
    return root + QLatin1Char('/') + version;
}

}  // namespace

// FindNewestVersion returns the first entry that has a folder, so this list must stay ordered
// newest first.
const QStringList& AcceptedSettingsVersions() {
    static const QStringList versions = {
        QStringLiteral("25.10"), QStringLiteral("25.00"), QStringLiteral("24.80"), QStringLiteral("24.50"),
        QStringLiteral("24.00"), QStringLiteral("23.60"), QStringLiteral("3.60"),  QStringLiteral("3.30"),
        QStringLiteral("3.10"),  QStringLiteral("3.00"),  QStringLiteral("2.20"),  QStringLiteral("2.10"),
        QStringLiteral("1.10"),  QStringLiteral("1.00")};
    return versions;
}

bool CRegistryCopier::CopyTree(const QString& source, const QString& target, QString* error) {
    return CopyTreeInto(source, target, {}, error);
}

// The staging folder is made in the target's own parent, so the final rename stays within one
// folder. With a `name`, the staged folder is created first and the source becomes its child at
// depth 1.
bool CRegistryCopier::CopyTreeInto(const QString& source, const QString& target, const QString& name,
                                   QString* error) {
    const QFileInfo source_info(source);
    if (source_info.isSymLink() || !source_info.exists()) {
        if (error) *error = source + QStringLiteral(": not found");
        return false;
    }
    const QFileInfo target_info(target);
    if (target_info.exists() || target_info.isSymLink()) {
        if (error) *error = target + QStringLiteral(": already exists");
        return false;
    }
    const QString parent = target_info.absolutePath();
    if (!QDir().mkpath(parent)) {
        if (error) *error = parent + QStringLiteral(": cannot create the folder");
        return false;
    }
    // mkdtemp rewrites the XXXXXX in place in `pattern`, so decoding the same buffer yields the
    // folder it actually created.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/.migrating-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        if (error) *error = parent + QStringLiteral(": cannot create a temporary folder");
        return false;
    }
    const QString staging = QFile::decodeName(pattern);
    const QString staged = staging + QStringLiteral("/tree");
    TreeCopy copy(error);
    bool ok;
    if (name.isEmpty()) {
        ok = copy.CopyEntry(source, staged, 0);
    } else {
        ok = ::mkdir(QFile::encodeName(staged).constData(), 0700) == 0 &&
             copy.CopyEntry(source, staged + QLatin1Char('/') + name, 1);
    }
    if (ok && ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error) *error = target + QStringLiteral(": cannot be put in place");
        ok = false;
    }
    // Runs whether or not the copy succeeded; after a successful rename only the empty staging
    // folder is left to remove.
    QDir(staging).removeRecursively();
    return ok;
}

QString FindNewestVersion(const QString& root) {
    for (const QString& version : AcceptedSettingsVersions()) {
        const QFileInfo info(VersionFolder(root, version));
        if (info.isDir() && !info.isSymLink()) return version;
    }
    return {};
}

// For example, with 25.00/ under root and version "25.10", it copies 25.00/ to 25.10/. With no
// version folder, only a plain Skenvara.ini makes 25.10/Skenvara.ini. With neither, nothing is
// copied and the result is true.
bool MigrateSettings(const QString& root, const QString& version, Notifier& notifier) {
    const QString found = FindNewestVersion(root);
    if (found == version) return true;
    CRegistryCopier copier;
    bool ok = true;
    if (!found.isEmpty()) {
        ok = copier.CopyTree(VersionFolder(root, found), VersionFolder(root, version));
    } else {
        const QString old_profile = root + QStringLiteral("/Skenvara.ini");
        const QFileInfo info(old_profile);
        if (info.isFile() && !info.isSymLink())
            ok = copier.CopyTreeInto(old_profile, VersionFolder(root, version),
                                     QStringLiteral("Skenvara.ini"));
    }
    if (!ok)
        notifier.MessageBox(LoadString(strings::builder::kSettingsMigrationFailed), MessageIcon::None,
                            MessageButtons::Ok);
    return ok;
}

}  // namespace skenvara
