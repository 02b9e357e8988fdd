// main() of the Qt widget tests: one offscreen application for the whole test program. The user's folders
// point into a scratch folder before anything reads them, so that no test touches the real settings, data or
// runtime folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char scratch[] = "/tmp/skv-app-XXXXXX";
    if (!::mkdtemp(scratch)) return 2;
    const QString base = QString::fromLatin1(scratch);
    for (const char* name : {"config", "data", "run", "home"})
        ::mkdir((base + QLatin1Char('/') + QLatin1String(name)).toUtf8().constData(), 0700);
    qputenv("XDG_CONFIG_HOME", (base + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (base + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + "/run").toUtf8());
    qputenv("HOME", (base + "/home").toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(base).removeRecursively();
    return result;
}
