#include "builder/app/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include "platform/util/browser.h"

namespace skenvara {
namespace {

const QString kMimeFile = QStringLiteral("mime/packages/skenvara-scene.xml");
const QString kDesktopFile = QStringLiteral("applications/skenvara.desktop");
const QString kAppIcon = QStringLiteral("icons/hicolor/scalable/apps/skenvara.svg");
const QString kMimeIcon = QStringLiteral("icons/hicolor/scalable/mimetypes/application-x-skenvara-scene.svg");
const QString kTemplateEntry = QStringLiteral("templates/skenvara-scene.desktop");
const QString kTemplateFile = QStringLiteral("templates/.source/Skenvara Scene.vdq");

QString MimeXml() {
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-skenvara-scene\">\n"
        "    <comment>Skenvara Document</comment>\n"
        "    <glob pattern=\"*.vdq\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n");
}

QString DesktopEntry(const QString& exec) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Skenvara\n"
               "Comment=Compose animated screen savers\n"
               "Exec=") +
           exec +
           QStringLiteral(
               "\n"
               "Icon=skenvara\n"
               "MimeType=application/x-skenvara-scene;\n"
               "Categories=Graphics;\n"
               "Terminal=false\n");
}

QString TemplateEntry() {
    return QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Link\n"
        "Name=Skenvara Scene...\n"
        "Icon=application-x-skenvara-scene\n"
        "URL=.source/Skenvara Scene.vdq\n");
}

// The program's icon: a screen with a star, drawn as text so that no picture file has to ship.
QString IconSvg() {
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
        "  <rect x=\"3\" y=\"6\" width=\"42\" height=\"30\" rx=\"3\" fill=\"#1d2b53\" stroke=\"#0b1020\"/>\n"
        "  <path d=\"M24 11 l3 7 7 .5 -5.5 4.5 2 7 -6.5 -4 -6.5 4 2 -7 -5.5 -4.5 7 -.5z\" "
        "fill=\"#ffcc33\"/>\n"
        "  <rect x=\"18\" y=\"38\" width=\"12\" height=\"4\" fill=\"#5f6b85\"/>\n"
        "</svg>\n");
}

// Writes `text` unless the file already holds it; true when the file now holds it. `changed` tells
// whether anything was written.
bool WriteIfDifferent(const QString& path, const QByteArray& text, bool* changed, QString* error) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == text.size() && existing.readAll() == text)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error) *error = QFileInfo(path).absolutePath() + QStringLiteral(": cannot create the folder");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    *changed = true;
    return true;
}

// The desktop's caches for our folders; not waited for, and a missing program is no failure.
void RefreshCaches(const QString& data_home) {
    const std::string mime_tool = FindExecutableOnPath("update-mime-database");
    if (!mime_tool.empty())
        QProcess::startDetached(QString::fromStdString(mime_tool), {data_home + QStringLiteral("/mime")});
    const std::string desktop_tool = FindExecutableOnPath("update-desktop-database");
    if (!desktop_tool.empty())
        QProcess::startDetached(QString::fromStdString(desktop_tool),
                                {data_home + QStringLiteral("/applications")});
}

}  // namespace

QStringList ShellRegistrationFiles() {
    return {kMimeFile, kDesktopFile, kAppIcon, kMimeIcon, kTemplateEntry, kTemplateFile};
}

QString DesktopExecLine(const QString& program_path) {
    if (program_path.isEmpty() || !program_path.startsWith(QLatin1Char('/'))) return {};
    QString quoted;
    for (const QChar c : program_path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return {};  // no way to write it in a desktop entry
        // Inside a quoted argument, these four are escaped with a backslash ...
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // ... and a literal percent sign is doubled, since %f and its kin are field codes.
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
        quoted += c;
    }
    // The value of a desktop entry key is itself an escaped string: every backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

bool RegisterProjectType(const QString& data_home, const QString& program_path, QString* error) {
    if (data_home.isEmpty() || !data_home.startsWith(QLatin1Char('/'))) {
        if (error) *error = QStringLiteral("no data folder");
        return false;
    }
    const QString exec = DesktopExecLine(program_path);
    if (exec.isEmpty()) {
        if (error) *error = program_path + QStringLiteral(": cannot be named in a desktop entry");
        return false;
    }
    const QString base = data_home + QLatin1Char('/');
    bool changed = false;
    bool ok = WriteIfDifferent(base + kMimeFile, MimeXml().toUtf8(), &changed, error) &&
              WriteIfDifferent(base + kDesktopFile, DesktopEntry(exec).toUtf8(), &changed, error) &&
              WriteIfDifferent(base + kAppIcon, IconSvg().toUtf8(), &changed, error) &&
              WriteIfDifferent(base + kMimeIcon, IconSvg().toUtf8(), &changed, error) &&
              WriteIfDifferent(base + kTemplateEntry, TemplateEntry().toUtf8(), &changed, error) &&
              // An empty file is an empty scene: what "Create New" makes from it opens as a new project.
              WriteIfDifferent(base + kTemplateFile, QByteArray(), &changed, error);
    if (changed) RefreshCaches(data_home);
    return ok;
}

void UnregisterProjectType(const QString& data_home) {
    if (data_home.isEmpty() || !data_home.startsWith(QLatin1Char('/'))) return;
    bool removed = false;
    for (const QString& file : ShellRegistrationFiles())
        removed |= QFile::remove(data_home + QLatin1Char('/') + file);
    // The templates' hidden source folder is ours alone; leave it only when something else was put there.
    QDir().rmdir(data_home + QStringLiteral("/templates/.source"));
    if (removed) RefreshCaches(data_home);
}

}  // namespace skenvara
