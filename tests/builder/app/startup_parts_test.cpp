// The builder's start-up parts that need no main window: build number, command line, settings migration,
// registration of the project type, the splash window and the About box.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "builder/app/about_box.h"
#include "builder/app/builder_command_line.h"
#include "builder/app/product_picture.h"
#include "builder/app/settings_migration.h"
#include "builder/app/shell_registration.h"
#include "builder/app/splash_wnd.h"
#include "builder/core/build_number.h"
#include "builder/core/version_line.h"
#include "engine/base/notifier.h"
#include "tests/support/builder_test_services.h"

namespace skenvara {
namespace {

TEST(BuildNumber, FromCompilerDate) {
    // Each case expects the compiler's date text (month name, day, four-digit year) to become six
    // digits: two-digit year, month and day. An unknown month, a year before 2000, day 32, a
    // non-digit day, empty text and a five-digit year each give an empty string.
    const struct {
        const char* date;
        const char* number;
    } cases[] = {
        {"Dec 14 2026", "261214"}, {"Jan  5 2025", "250105"}, {"Sep 30 2000", "000930"}, {"Foo 14 2026", ""},
        {"Dec 14 1999", ""},       {"Dec 32 2026", ""},       {"Dec 1x 2026", ""},       {"", ""},
        {"Dec 14 20261", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildNumberFromDate(c.date), c.number) << c.date;
    // Whatever the build's own date, its number has exactly six characters.
    EXPECT_EQ(BuildNumber().size(), 6u);
}

TEST(BuilderCommandLine, UnregisterOnlyAsTheOneArgument) {
    // The cases expect /u, -u and u, in either case, to mean unregister only as the sole argument.
    // With another argument, a switch form is passed over and the other argument becomes the file,
    // but a bare u is itself taken as the file name. The test hooks such as --print-open are not
    // counted as arguments.
    const struct {
        QStringList args;
        bool unregister;
        QString file;
    } cases[] = {
        {{"/u"}, true, ""},
        {{"-U"}, true, ""},
        {{"u"}, true, ""},
        {{"/U"}, true, ""},
        {{"/u", "scene.vdq"}, false, "scene.vdq"},
        {{"scene.vdq", "-u"}, false, "scene.vdq"},
        {{"u", "x.vdq"}, false, "u"},
        {{"/uu"}, false, "/uu"},
        {{"--print-open", "/u"}, true, ""},  // our own switches are not arguments
        {{"/home/me/u.vdq"}, false, "/home/me/u.vdq"},
        {{}, false, ""},
    };
    for (const auto& c : cases) {
        const BuilderCommandLine line = ParseBuilderCommandLine(c.args);
        EXPECT_EQ(line.unregister, c.unregister) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.file_name, c.file) << c.args.join(' ').toStdString();
    }
    // The three test hooks set their flags and are left out of the arguments, leaving only the
    // file.
    const BuilderCommandLine hooks =
        ParseBuilderCommandLine({"--no-splash", "--print-open", "--quit-when-shown", "a.vdq"});
    EXPECT_FALSE(hooks.show_splash);
    EXPECT_TRUE(hooks.print_open);
    EXPECT_TRUE(hooks.quit_when_shown);
    EXPECT_EQ(hooks.arguments, QStringList{"a.vdq"});
}

// Records each message and answers OK, so a migration can be checked to report nothing, or exactly
// its one error.
class CountingNotifier : public Notifier {
public:
    int MessageBox(std::string_view text, MessageIcon, MessageButtons) override {
        messages.emplace_back(text);
        return IDOK;
    }
    std::vector<std::string> messages;
};

// A settings tree as the tests write it: "<folder>/Skenvara.ini" with one value naming its version.
void WriteProfile(const QString& path, const QString& marker) {
    // Creates the version folder first, because QSettings writes only the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue("Settings/Marker", marker);
    // A second value in another group, so that a copy of more than one group is checked.
    settings.setValue("Recent File List/File1", "/scenes/" + marker + ".vdq");
}

// A missing file gives an empty string, the same as the "" expected when nothing was copied.
QString ReadMarker(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    return QSettings(path, QSettings::IniFormat).value("Settings/Marker").toString();
}

TEST(SettingsMigration, CopiesTheNewestOlderVersionOnly) {
    // From the cases: the newest of the recognised older versions is copied. A versioned folder
    // wins over the unversioned file. An existing folder for the current version is kept. Unknown
    // versions, older or newer, are passed over.
    const struct {
        const char* name;
        QStringList versions;  // version folders present before the start
        bool old_profile;      // the old unversioned Skenvara.ini present
        QString expected;      // the marker that 25.10 holds afterwards ("" for none)
    } cases[] = {
        {"newest of two", {"24.80", "25.00"}, false, "25.00"},
        {"only the old unversioned profile", {}, true, "old"},
        {"a versioned one wins over the old profile", {"3.10"}, true, "3.10"},
        {"this version already there", {"25.10", "25.00"}, true, "25.10"},
        {"versions that were never released are ignored", {"24.70", "26.00"}, false, ""},
        {"nothing at all", {}, false, ""},
    };
    // Each case runs in a fresh temporary folder, so no case sees another's files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        for (const QString& v : c.versions) WriteProfile(root.filePath(v + "/Skenvara.ini"), v);
        if (c.old_profile) WriteProfile(root.filePath("Skenvara.ini"), "old");
        CountingNotifier notifier;
        // Migration counts as success even when there was nothing to copy.
        EXPECT_TRUE(MigrateSettings(root.path(), "25.10", notifier));
        EXPECT_TRUE(notifier.messages.empty());
        EXPECT_EQ(ReadMarker(root.filePath("25.10/Skenvara.ini")), c.expected);
        // Sources stay as they were; nothing is deleted.
        for (const QString& v : c.versions) EXPECT_EQ(ReadMarker(root.filePath(v + "/Skenvara.ini")), v);
        if (c.old_profile) {
            EXPECT_EQ(ReadMarker(root.filePath("Skenvara.ini")), "old");
        }
        // No staging folder is left behind.
        EXPECT_TRUE(QDir(root.path()).entryList({".migrating-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// Once the current version's folder exists, a later start leaves it alone, even though an older
// folder is still there, so changes made since are kept.
TEST(SettingsMigration, SecondStartCopiesNothing) {
    QTemporaryDir root;
    WriteProfile(root.filePath("25.00/Skenvara.ini"), "25.00");
    CountingNotifier notifier;
    ASSERT_TRUE(MigrateSettings(root.path(), "25.10", notifier));
    WriteProfile(root.filePath("25.10/Skenvara.ini"), "changed in 25.10");
    ASSERT_TRUE(MigrateSettings(root.path(), "25.10", notifier));
    EXPECT_EQ(ReadMarker(root.filePath("25.10/Skenvara.ini")), "changed in 25.10");
}

TEST(SettingsMigration, LongValuesAndNestedFilesArriveWhole) {
    QTemporaryDir root;
    // A 3000-character value must arrive unshortened.
    const QString long_value(3000, QLatin1Char('x'));  // far beyond 512 bytes
    WriteProfile(root.filePath("25.00/Skenvara.ini"), long_value);
    QDir().mkpath(root.filePath("25.00/Make/FTP"));
    QFile nested(root.filePath("25.00/Make/FTP/Servers.ini"));
    ASSERT_TRUE(nested.open(QIODevice::WriteOnly));
    nested.write("[Server]\nHost=example\n");
    nested.close();
    // A symbolic link to a system file, placed inside the source folder.
    ASSERT_TRUE(QFile::link("/etc/passwd", root.filePath("25.00/link")));
    CountingNotifier notifier;
    ASSERT_TRUE(MigrateSettings(root.path(), "25.10", notifier));
    EXPECT_EQ(ReadMarker(root.filePath("25.10/Skenvara.ini")), long_value);
    QFile copied(root.filePath("25.10/Make/FTP/Servers.ini"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("[Server]\nHost=example\n"));
    // Links are not followed into the copy.
    EXPECT_FALSE(QFileInfo(root.filePath("25.10/link")).exists());
    EXPECT_FALSE(QFileInfo(root.filePath("25.10/link")).isSymLink());
}

TEST(SettingsMigration, FailedCopyIsReportedAndLeavesNoHalfCopy) {
    QTemporaryDir root;
    WriteProfile(root.filePath("24.50/Skenvara.ini"), "24.50");
    QFile huge(root.filePath("24.50/zz-huge.bin"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the copier's limit, so the copy of this folder must fail.
    ASSERT_TRUE(huge.resize(CRegistryCopier::kMaxFileBytes + 1));  // sparse: costs no disk
    huge.close();
    CountingNotifier notifier;
    EXPECT_FALSE(MigrateSettings(root.path(), "25.10", notifier));
    EXPECT_EQ(notifier.messages, std::vector<std::string>{"Error during copying of reg entries!"});
    // Nothing that a later start would take for this version's settings.
    EXPECT_FALSE(QFileInfo::exists(root.filePath("25.10")));
    EXPECT_TRUE(QDir(root.path()).entryList({".migrating-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // Once the bad file is gone, the next start takes the settings over.
    ASSERT_TRUE(QFile::remove(root.filePath("24.50/zz-huge.bin")));
    EXPECT_TRUE(MigrateSettings(root.path(), "25.10", notifier));
    EXPECT_EQ(ReadMarker(root.filePath("25.10/Skenvara.ini")), "24.50");
}

// The program path is wrapped in double quotes. Inside them, a quote, a dollar or a backquote gets
// a backslash, and a backslash is doubled. The Desktop Entry string escaping then doubles every
// backslash again, and % becomes %%. A newline in the path or a relative path gives an empty line.
TEST(ShellRegistration, DesktopExecQuotesThePath) {
    const struct {
        QString path;
        QString exec;
    } cases[] = {
        {"/usr/bin/skenvara", R"("/usr/bin/skenvara" %f)"},
        {"/opt/My Apps/skenvara", R"("/opt/My Apps/skenvara" %f)"},
        {R"(/opt/a"b$c`d/skenvara)", R"("/opt/a\\"b\\$c\\`d/skenvara" %f)"},
        {R"(/opt/back\slash/skenvara)", R"("/opt/back\\\\slash/skenvara" %f)"},
        {"/opt/100%/skenvara", R"("/opt/100%%/skenvara" %f)"},
        {"/opt/new\nline/skenvara", ""},
        {"relative/skenvara", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopExecLine(c.path), c.exec) << c.path.toStdString();
}

TEST(ShellRegistration, WritesTheFilesAndRemovesThemAgain) {
    QTemporaryDir data;
    QString error;
    ASSERT_TRUE(RegisterProjectType(data.path(), "/opt/skenvara/skenvara", &error)) << error.toStdString();
    for (const QString& file : ShellRegistrationFiles())
        EXPECT_TRUE(QFileInfo(data.filePath(file)).isFile()) << file.toStdString();

    QFile mime(data.filePath("mime/packages/skenvara-scene.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray xml = mime.readAll();
    EXPECT_TRUE(xml.contains("type=\"application/x-skenvara-scene\""));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.vdq\"/>"));
    QFile desktop(data.filePath("applications/skenvara.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QByteArray entry = desktop.readAll();
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/skenvara/skenvara\" %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-skenvara-scene;\n"));
    // The template is an empty project: the builder opens it as a new scene.
    EXPECT_EQ(QFileInfo(data.filePath("templates/.source/Skenvara Scene.vdq")).size(), 0);

    // Something of the user's own beside ours survives the removal.
    QFile other(data.filePath("applications/other.desktop"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    UnregisterProjectType(data.path());
    for (const QString& file : ShellRegistrationFiles())
        EXPECT_FALSE(QFileInfo::exists(data.filePath(file))) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(data.filePath("applications/other.desktop")));
}

// The program path holds a space and a dollar, both of which the Exec quoting must handle for the
// validator to accept the file.
TEST(ShellRegistration, DesktopFileValidates) {
    const QString validator = QStringLiteral("/usr/bin/desktop-file-validate");
    if (!QFileInfo::exists(validator)) GTEST_SKIP() << "desktop-file-utils is not installed";
    QTemporaryDir data;
    ASSERT_TRUE(RegisterProjectType(data.path(), "/opt/My Apps/sk$envara"));
    QProcess process;
    process.start(validator, {data.filePath("applications/skenvara.desktop")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
}

// An empty or relative data folder, and a program path with a newline, are refused. The failed
// call leaves no desktop file behind.
TEST(ShellRegistration, RefusesWhatItCannotWrite) {
    EXPECT_FALSE(RegisterProjectType("", "/usr/bin/skenvara"));
    EXPECT_FALSE(RegisterProjectType("relative", "/usr/bin/skenvara"));
    QTemporaryDir data;
    EXPECT_FALSE(RegisterProjectType(data.path(), "/bad\npath"));
    EXPECT_FALSE(QFileInfo::exists(data.filePath("applications/skenvara.desktop")));
}

TEST(SplashWnd, DisablesTheOwnerUntilItCloses) {
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    int closed = 0;
    // Switching the splash on is a setting shared by the tests below. The switched-off test turns
    // it back on at its end.
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd* splash = CSplashWnd::ShowSplashScreen(&owner, "261214", [&] { ++closed; });
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(CSplashWnd::Current(), splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(splash->BuildText(), "Build:261214");
    EXPECT_GE(splash->height(), 285);  // the build line is drawn at y 270
    // Only one at a time.
    EXPECT_EQ(CSplashWnd::ShowSplashScreen(&owner, "261214"), nullptr);

    CSplashWnd::HideSplashScreen();
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
    // The close callback is only counted after pending events are processed, so it runs after
    // HideSplashScreen has returned.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 1);
}

TEST(SplashWnd, ClosesItselfAfterItsTime) {
    QWidget owner;
    owner.show();
    CSplashWnd::EnableSplashScreen(true);
    ASSERT_NE(CSplashWnd::ShowSplashScreen(&owner, "261214"), nullptr);
    // Allows the splash its own showing time plus 3 s to close itself.
    QDeadlineTimer deadline(CSplashWnd::kShowMs + 3000);
    while (CSplashWnd::Current() && !deadline.hasExpired()) QTest::qWait(20);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(owner.isEnabled());
}

TEST(SplashWnd, SwitchedOffShowsNothing) {
    QWidget owner;
    CSplashWnd::EnableSplashScreen(false);
    EXPECT_EQ(CSplashWnd::ShowSplashScreen(&owner, "261214"), nullptr);
    EXPECT_TRUE(owner.isEnabled());
    // Restores the shared setting so that later tests can show a splash.
    CSplashWnd::EnableSplashScreen(true);
}

TEST(AboutBox, VersionLineAndMailSubject) {
    TestServices services;
    CAboutBox box(services.services(), "261214");
    // The About box shows the version of string 33808 ("25.15") less 20.
    EXPECT_EQ(box.VersionText(), "Skenvara Version 5.15 (build 261214)");
    // The subject is the version line percent-encoded: spaces become %20, and the parentheses
    // become %28 and %29.
    EXPECT_EQ(SupportMailLink("261214"),
              "mailto:support@velquorin.example?subject=Skenvara%20Version%205.15%20%28build%20261214%29");
    EXPECT_EQ(box.mail_button()->text(), "Compose New Mail Message");
    EXPECT_EQ(box.home_page_button()->text(), "Open in New Browser Window");
}

TEST(AboutBox, MailSubjectIsEncodedAsQtEncodesAQueryValue) {
    // Placeholders, reserved characters, a control byte and UTF-8 in the build number all stay literal
    // text in the subject.
    for (const char* build : {"261214", "%s%n%.2f", "a b&c=d?e#f/g+h", "\x7f~-._", "\xc3\xa4\xe2\x82\xac"}) {
        // Each build text must pass through the version line untouched. The link's subject must
        // then match Qt's own percent-encoding of that line.
        const std::string line = VersionLine(build);
        EXPECT_EQ(line, std::string("Skenvara Version 5.15 (build ") + build + ")");
        const QByteArray subject = QUrl::toPercentEncoding(QString::fromStdString(line));
        EXPECT_EQ(SupportMailLink(build),
                  "mailto:support@velquorin.example?subject=" + subject.toStdString());
    }
}

// With no window frame, an owner at 100,100 of 800 x 600 has its centre at 499,399, so the box
// centre is expected near 499,416. The 1-pixel tolerance absorbs the rounding in QRect::center.
TEST(AboutBox, SitsSeventeenPixelsBelowTheOwnersCentre) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TestServices services;
    CAboutBox box(services.services(), "261214", &owner);
    box.adjustSize();  // as the toolkit sizes it before it shows
    box.PlaceOverOwner();
    const QRect frame = box.frameGeometry();
    const QPoint centre = owner.frameGeometry().center();
    EXPECT_NEAR(frame.center().x(), centre.x(), 1);
    EXPECT_NEAR(frame.center().y(), centre.y() + 17, 1);
}

}  // namespace
}  // namespace skenvara
