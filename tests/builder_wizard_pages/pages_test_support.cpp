/*
 * Sets up wizard page tests so that notices, message boxes and external opening land in the
 * fixture's own lists instead of the desktop. TearDown removes the hooks in the reverse order and
 * fails the test when a scripted answer was never asked for.
 */
#include "tests/builder_wizard_pages/pages_test_support.h"

#include "engine/player/notifier.h"

namespace skenvara::test {

void WizardPageTest::SetUp() {
    SetNotifier(&notifier_);
    SetMessageBoxHandlerForTesting([this](const QString& text, MessageIcon icon, MessageButtons buttons) {
        messages.push_back({text, icon, buttons});
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // Scripted answers are used first, in order. After that, a box with only Ok gets IDOK and
        // any other box gets IDNO.
        return buttons == MessageButtons::Ok ? IDOK : IDNO;
    });
    SetExternalOpenerForTesting([this](const QString& url) {
        opened.push_back(url);
        return true;
    });
}

void WizardPageTest::TearDown() {
    SetExternalOpenerForTesting({});
    SetMessageBoxHandlerForTesting({});
    SetNotifier(nullptr);
    EXPECT_TRUE(answers.empty()) << "unused scripted answers";
}

}  // namespace skenvara::test
