// The one-item presentation savers over a recording frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/commands/simple_commands.h"
#include "engine/scene/scene_text.h"
#include "tests/builder/wizard/wizard_test_host.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara::test {
namespace {

// Tests MakePresentationScr on a RecordingHost that starts with one comment command as the user's
// open scene, with the document folder inside a fresh test folder. Each test sets the data text
// and name the host hands back, then runs the make: true takes the HTML path and false takes the
// Flash path. It then checks the returned count, the host's recorded events, the saved project
// reopened from disk against a golden scene text, and what stays open in the editor. The failure
// cases check that an unreadable movie, a cancel or a refused New leave the user's scene and the
// disk as they were.
class PresentationTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshTestFolder("wizard-presentation");
        // The trailing slash is there so that the project path the make builds is folder/Name.vdq,
        // which is the same string Project() returns.
        host.profile["Settings/DocPath"] = folder() + "/";
        // This comment stands for the user's own work, and the failure tests compare SceneText
        // against its text.
        auto comment = std::make_unique<CComment>();
        comment->text = "the user's own scene";
        host.AddCommand(std::move(comment));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder() const { return folder_.string(); }
    std::string Project(const char* name) const { return folder() + "/" + name + ".vdq"; }
    // Reopens the project from disk in a separate CSceneDoc and dumps it with newline separators,
    // so the golden file is compared with what was written rather than with the host's memory.
    std::string SavedScene(const std::string& project) {
        CSceneDoc saved;
        EXPECT_TRUE(saved.OnOpenDocument(project));
        return DumpSceneText(saved.GetCommandList(), "\n");
    }
    // Writes a movie file that can be read into the test folder and returns its path;
    // UnreadableFlashKeepsTheOpenScene instead uses a path that is never written.
    std::string Flash() {
        const std::string path = folder() + "/intro.swf";
        std::ofstream(path) << "FWS\x06 movie bytes";
        return path;
    }

    // Declared before host, so they are constructed before it and destroyed after it.
    ScopedEnvironment env;
    RecordingNotifier notifier;
    RecordingHost host;
    std::filesystem::path folder_;
};

TEST_F(PresentationTest, HtmlSceneIsOneFullScreenPage) {
    host.data_text = "http://www.example.com/show.html";
    host.data_name = "Page";
    CWizardController wizard(host, nullptr);
    EXPECT_EQ(wizard.MakePresentationScr(true), 1);
    const std::string project = Project("Page");
    // The full order is the data dialog, New, a save to the document folder, a quick make of that
    // project, a second New, and the finished notice naming the folder.
    EXPECT_EQ(host.events, (std::vector<std::string>{"data html", "new", "save " + project,
                                                     "quick " + project, "new", "finished " + folder()}));
    EXPECT_EQ(SavedScene(project), ReadGolden("html_presentation.txt"));
    // After the make the editor starts afresh.
    EXPECT_EQ(host.commands().size(), 0u);
}

TEST_F(PresentationTest, FlashSceneIsTheMovieAndOneTimedPlay) {
    host.data_text = Flash();
    host.data_name = "Movie";
    // With ShowGotoDlg at 0 the run ends after the second New with no finished event, unlike the
    // HTML case.
    host.profile["Settings/ShowGotoDlg"] = "0";
    CWizardController wizard(host, nullptr);
    EXPECT_EQ(wizard.MakePresentationScr(false), 1);
    const std::string project = Project("Movie");
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"data flash", "new", "save " + project, "quick " + project, "new"}));
    EXPECT_EQ(SavedScene(project), ReadGolden("flash_presentation.txt"));
}

TEST_F(PresentationTest, UnreadableFlashKeepsTheOpenScene) {
    host.data_text = folder() + "/missing.swf";
    host.data_name = "Movie";
    CWizardController wizard(host, nullptr);
    // A missing movie stops the make right after the data dialog and returns 0, so no New runs and
    // the comment stays open.
    EXPECT_EQ(wizard.MakePresentationScr(false), 0);
    EXPECT_EQ(host.events, std::vector<std::string>{"data flash"});
    EXPECT_EQ(host.SceneText(), "the user's own scene\n");
    ASSERT_EQ(notifier.messages.size(), 1u);
    // The single message has to name the path that could not be read.
    EXPECT_NE(notifier.messages[0].find(host.data_text), std::string::npos);
}

TEST_F(PresentationTest, CancelOrRefusedNewChangesNothing) {
    // With refuse false the data dialog is cancelled and only one event is recorded; with refuse
    // true the dialog says Next, New is refused, and two events are recorded. In both cases no
    // project file is written.
    for (bool refuse : {false, true}) {
        host.events.clear();
        host.data_result = refuse ? kWizardNext : kWizardCancel;
        host.refuse_new = refuse;
        host.data_text = Flash();
        host.data_name = "Movie";
        CWizardController wizard(host, nullptr);
        EXPECT_EQ(wizard.MakePresentationScr(false), 0);
        EXPECT_EQ(host.events.size(), refuse ? 2u : 1u);
        EXPECT_EQ(host.SceneText(), "the user's own scene\n");
        EXPECT_FALSE(std::filesystem::exists(Project("Movie")));
    }
}

TEST_F(PresentationTest, FailedQuickMakeKeepsTheSavedScene) {
    // Only the quick step fails, yet the make still returns 1.
    host.recording_maker.failing = "quick";
    host.data_text = "http://www.example.com/";
    host.data_name = "Page";
    CWizardController wizard(host, nullptr);
    EXPECT_EQ(wizard.MakePresentationScr(true), 1);
    const std::string project = Project("Page");
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"data html", "new", "save " + project, "quick " + project}));
    // No second New follows the failed quick step, so the saved project stays the open document
    // and the host still holds its one generated command.
    EXPECT_EQ(host.doc.GetPathName(), project);
    EXPECT_EQ(host.commands().size(), 1u);
}

}  // namespace
}  // namespace skenvara::test
