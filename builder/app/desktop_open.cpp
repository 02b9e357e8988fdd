/*
 * Hands a mail link to the desktop by starting xdg-open found on the PATH, detached, with the link
 * as its only argument.
 */
#include "builder/app/desktop_open.h"

#include <QProcess>

#include "platform/util/browser.h"

namespace skenvara {
namespace {

bool StartOpener(const QString& argument) {
    const std::string opener = FindExecutableOnPath("xdg-open");
    // Without xdg-open on the PATH the link is refused rather than tried another way.
    if (opener.empty()) return false;
    return QProcess::startDetached(QString::fromStdString(opener), {argument});
}

}  // namespace

bool OpenMailLink(const QString& link) {
    if (!link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) return false;
    // Any character below 0x20, or 0x7F, refuses the whole link.
    for (const QChar c : link)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return StartOpener(link);
}

}  // namespace skenvara
