/*
 * Finds Ruffle's folder from SKENVARA_RUFFLE_DIR, or from a fixed install path when the variable
 * is unset or empty, and checks that ruffle.js is a regular file there.
 */
#include "web/ruffle_folder.h"

#include <QDir>
#include <QFileInfo>

namespace skenvara {

namespace {
constexpr char kDefaultRuffleFolder[] = "/usr/local/share/skenvara/ruffle/node_modules/@ruffle-rs/ruffle";
}  // namespace

QString RuffleFolder() {
    const QByteArray folder = qgetenv("SKENVARA_RUFFLE_DIR");
    return folder.isEmpty() ? QString(kDefaultRuffleFolder) : QString::fromLocal8Bit(folder);
}

bool IsFlashInstalled() {
    return QFileInfo(QDir(RuffleFolder()).filePath("ruffle.js")).isFile();
}

}  // namespace skenvara
