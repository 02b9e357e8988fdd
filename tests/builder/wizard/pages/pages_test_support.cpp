/*
 * Before each wizard page test, routes message boxes and desktop opens into the fixture's records;
 * after it, fails if scripted answers were left unused.
 */
#include "tests/builder/wizard/pages/pages_test_support.h"

#include "engine/base/notifier.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {

void WizardPageTest::SetUp() {
    services().message_box = ([this](const QString& text, MessageIcon icon, MessageButtons buttons) {
        messages.push_back({text, icon, buttons});
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // With no scripted answer, an Ok-only box gets IDOK and any other box gets IDNO, so an
        // unscripted question declines.
        return buttons == MessageButtons::Ok ? IDOK : IDNO;
    });
    services().open_externally = ([this](const QString& url) {
        opened.push_back(url);
        return true;
    });
}

void WizardPageTest::TearDown() {
    EXPECT_TRUE(answers.empty()) << "unused scripted answers";
}

}  // namespace skenvara::test
