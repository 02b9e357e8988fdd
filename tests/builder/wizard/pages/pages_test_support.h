#pragma once
// What the wizard page tests share: message boxes (the frame's and the engine's) answered from a script
// and recorded, pages handed to the desktop recorded, and dialogs answered once they are shown.
#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <vector>

#include "builder/controls/frame_prompts.h"
#include "engine/base/engine_services.h"
#include "tests/builder/dialogs/dialog_test_support.h"
#include "tests/support/builder_test_services.h"

namespace skenvara::test {

class WizardPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each message box takes the next answer (IDOK for a plain message and IDNO for a question when none
    // is left) and is recorded with its buttons.
    std::deque<int> answers;
    struct Message {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
    };
    std::vector<Message> messages;
    std::vector<QString> opened;  // files and links handed to the desktop

    // What the pages under test are given.
    BuilderServices& services() { return test_services_.services(); }
    BuilderSettings& settings() { return test_services_.settings(); }

private:
    TestServices test_services_;
    FrameNotifier notifier_{test_services_.services()};
    ScopedEngineServices notifying_{EngineServicesInForce().With(&notifier_)};
};

}  // namespace skenvara::test
