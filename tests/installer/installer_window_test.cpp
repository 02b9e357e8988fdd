// The installer's window on the offscreen platform. It opens narrow (274 pixels), and the toolkit breaks a
// text after a hyphen: the commands that Install gives ("xscreensaver -no-splash &", the link for MATE's
// screen saver) must still stand whole on lines of their own, so that they are copied whole, and the
// window grows to show them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cstdlib>

#include "installer/installer_window.h"
#include "make/install/saver_hosts.h"
#include "make/install/saver_install.h"
#include "make/install/xscreensaver_file.h"
#include "tests/installer/installer_fixture.h"

namespace skenvara::test {
namespace {

// Whether `label` shows `command` whole on a line that holds nothing else, laid out as the label lays it
// out at its width.
bool WholeOnItsOwnLine(const QLabel* label, const QString& command) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        document.setHtml(label->text());
    else
        document.setPlainText(label->text());
    document.setTextWidth(label->contentsRect().width());
    document.size();  // lays the document out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int at = block.text().indexOf(command);
        if (at < 0) continue;
        const QTextLine line = block.layout()->lineForTextPosition(at);
        return line.isValid() && at + command.size() <= line.textStart() + line.textLength() &&
               block.text().mid(line.textStart(), line.textLength()).trimmed() == command;
    }
    return false;
}

TEST(InstallerWindowTest, CommandsStayWholeOnLinesOfTheirOwn) {
    ScratchDir dir;
    const std::string run = MakeSampleInstaller(dir.path(), "Sample");
    ASSERT_FALSE(run.empty());
    // Both hosts on PATH, neither running: each gives its command.
    const std::string bin = dir / "bin";
    ASSERT_EQ(std::system(("mkdir '" + bin + "' && cp /bin/sleep '" + bin +
                           "/xscreensaver' && cp /bin/sleep '" + bin + "/mate-screensaver'")
                              .c_str()),
              0);
    qputenv("PATH", QByteArray::fromStdString(bin));

    InstallerWindow window(run);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton* install = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Install")) install = button;
    ASSERT_NE(install, nullptr);
    QTest::mouseClick(install, Qt::LeftButton);
    QApplication::processEvents();

    const QLabel* result = window.result_label();
    ASSERT_TRUE(result->text().contains(QStringLiteral("is installed"))) << result->text().toStdString();
    const std::string saver = InstallPaths::ForCurrentUser()->saver_path("Sample");
    for (const std::string& command :
         {std::string("xscreensaver -no-splash &"),
          "sudo ln -sf " + ShellWord(saver) + " " + std::string(kMateSaverFolder) + "/"})
        EXPECT_TRUE(WholeOnItsOwnLine(result, QString::fromStdString(command)))
            << command << " at " << result->contentsRect().width() << " pixels:\n"
            << result->text().toStdString();
    EXPECT_TRUE(window.rect().contains(result->geometry())) << "the window does not show the result whole";
    EXPECT_TRUE(RemoveScreenSaver(*InstallPaths::ForCurrentUser(), "Sample", nullptr));
}

}  // namespace
}  // namespace skenvara::test
