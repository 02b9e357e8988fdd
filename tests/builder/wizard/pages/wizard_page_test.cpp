/*
 * Tests the wizard pages' shared helpers: the exit confirmation, which returns true for a Yes
 * answer and false for No, and the help opener, which hands a page found under the program
 * folder's Help directory to the desktop and, when the file is absent, shows a message naming it.
 */
#include "builder/wizard/pages/wizard_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "tests/builder/wizard/pages/pages_test_support.h"

namespace skenvara::test {
namespace {

using WizardPageConventionsTest = WizardPageTest;

TEST_F(WizardPageConventionsTest, LeavingTheWizardNeedsYes) {
    answers = {IDYES, IDNO};
    // Scripted answers are taken front first: IDYES for the first call, IDNO for the second.
    EXPECT_TRUE(ConfirmExitWizard(services(), nullptr));
    EXPECT_FALSE(ConfirmExitWizard(services(), nullptr));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Are you sure you want to exit Wizard?");
    EXPECT_EQ(messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(messages[0].buttons, MessageButtons::YesNo);
}

TEST_F(WizardPageConventionsTest, HelpOpensThePagesFileOrNamesTheMissingOne) {
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath("Help");
    // The page is made beside the test program, since the opened path is expected to end in Help/
    // followed by the page's name.
    QDir().mkpath(help);
    QFile page(help + "/wizard_test_page.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();

    OpenWizardHelp(services(), nullptr, "wizard_test_page.html");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith("Help/wizard_test_page.html")) << opened[0].toStdString();
    EXPECT_TRUE(messages.empty());
    page.remove();

    OpenWizardHelp(services(), nullptr, "wizard_missing_page.html");
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("wizard_missing_page.html"));
}

}  // namespace
}  // namespace skenvara::test
