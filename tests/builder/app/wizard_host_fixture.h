#pragma once
// A main window on a new document for the tests of the builder's wizard host: the Make hooks start the
// made files with the carried programs and record the folders the finished window shows.
#include <QLabel>
#include <memory>
#include <vector>

#include "builder/core/scene_doc.h"
#include "builder/frame/main_frame.h"
#include "builder/frame/make_driver.h"
#include "builder/frame/make_finished_dlg.h"
#include "builder/frame/scene_view.h"
#include "tests/builder/frame/frame_test_support.h"

namespace skenvara::test {

class WizardHostTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        doc = std::make_unique<CSceneDoc>();
        frame = std::make_unique<CMainFrame>(services(), *doc);
        ASSERT_TRUE(frame->NewDocument());
        MakeHooks& hooks = frame->SceneView()->make_hooks();
        hooks.runtime_program = SKENVARA_CARRIED_RUNTIME;
        hooks.installer_program = SKENVARA_CARRIED_INSTALLER;
        hooks.run_finished_dialog = [this](CMakeFinishedDlg& dlg) {
            finished.push_back(dlg.folder_text()->text());
        };
    }
    void TearDown() override {
        frame.reset();
        doc.reset();
        FrameTest::TearDown();
    }

    std::unique_ptr<CSceneDoc> doc;
    std::unique_ptr<CMainFrame> frame;
    std::vector<QString> finished;
};

}  // namespace skenvara::test
