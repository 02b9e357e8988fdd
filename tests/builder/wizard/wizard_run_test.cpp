// The wizard's run over scripted pages and a recording frame: the page table, Cancel and the ways a run
// stops early.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/commands/simple_commands.h"
#include "tests/builder/wizard/wizard_test_host.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara::test {
namespace {

using Answer = ScriptedPages::Answer;

// Drives CWizardController::Run over ScriptedPages on a RecordingHost that starts with one comment
// as the user's open scene. Each Answer names the page it expects, the button to press, and an
// optional change to the settings or the sequence list. The helpers here build common answers: Use
// picks which kinds of item the run wants, LoadImage gives step 2A one image, AddSequence adds a
// sequence on step 3, and Make names the output. The tests check the order of pages, that Cancel
// and early stops leave the scene, the events and the folder untouched and free loaded images, and
// the events of a full make.
std::function<void(WizardMakeSettings&, WizardSequenceList&)> Use(int images, int media, int texts) {
    return [=](WizardMakeSettings& s, WizardSequenceList&) {
        s.UseImages = images;
        s.UseMedia = media;
        s.UseTexts = texts;
    };
}

// Step 2A loads one image, which the controller then owns.
Answer LoadImage() {
    // The image goes into settings.ImageObjects, and the tests then expect that list to be empty
    // once Run returns.
    return {"2A", kWizardNext, [](WizardMakeSettings& s, WizardSequenceList&) {
                auto image = std::make_unique<CImageText>();
                image->display_name = "photo.jpg";
                image->image = ByteBuffer{1, 2, 3};
                s.ImageObjects.push_back(std::move(image));
            }};
}

Answer AddSequence() {
    return {"3", kWizardNext, [](WizardMakeSettings&, WizardSequenceList& l) {
                l.push_back(ImageSequence("photo.jpg", "xyz"));
            }};
}

class WizardRunTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshTestFolder("wizard-run");
        // The trailing slash lets MakesTheSceneAndEveryWantedFile check that the project path has
        // no doubled separator.
        host.profile["Settings/WizardPath"] = folder() + "/";
        // An open scene that nothing may touch unless the wizard gets as far as New.
        auto comment = std::make_unique<CComment>();
        comment->text = "the user's own scene";
        host.AddCommand(std::move(comment));
        host.doc.SetModifiedFlag(false);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder() const { return folder_.string(); }

    Answer Make(const std::string& name = "Saver_1") {
        return {"make", kWizardNext,
                [name](WizardMakeSettings& s, WizardSequenceList&) { s.file_name = name; }};
    }
    // The pages live in a member so pages->shown and unanswered can still be read after the
    // controller is gone.
    int RunWith(std::vector<Answer> answers) {
        pages = std::make_unique<ScriptedPages>(std::move(answers));
        CWizardController wizard(host, pages.get());
        const int result = wizard.Run("/unused/default/");
        // Read here, because the controller and its settings go out of scope when RunWith returns.
        objects_left = wizard.settings().ImageObjects.size();
        return result;
    }
    // Checks that the scene text is still the comment, that no event starts with "save", and that
    // no regular file exists anywhere under the test folder.
    void ExpectUntouched() {
        EXPECT_EQ(host.SceneText(), "the user's own scene\n");
        // rfind with a start of 0 can only match at position 0, so this is a prefix test.
        for (const std::string& e : host.events) EXPECT_EQ(e.rfind("save", 0), std::string::npos) << e;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
            EXPECT_FALSE(entry.is_regular_file()) << entry.path();
    }

    ScopedEnvironment env;
    RecordingNotifier notifier;
    RecordingHost host;
    std::unique_ptr<ScriptedPages> pages;
    size_t objects_left = 0;
    std::filesystem::path folder_;
};

// shown is the expected list of pages in the order ScriptedPages records them.
struct PageCase {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> shown;
};

TEST_F(WizardRunTest, PageTable) {
    // UseImages defaults to 1, so a step 1 Next without Use leaves an images-only run, as in the
    // last case.
    const PageCase cases[] = {
        // Only texts: Previous from 2C skips 2B and 2A.
        {"previous from 2C with only texts",
         {{"1", kWizardNext, Use(0, 0, 1)}, {"2C", kWizardPrevious}, {"1", kWizardCancel}},
         {"1", "2C", "1"}},
        // Without images, Previous from 2B goes to step 1, and Next there comes back to 2B.
        {"2B without images",
         {{"1", kWizardNext, Use(0, 1, 0)},
          {"2B", kWizardPrevious},
          {"1", kWizardNext},
          {"2B", kWizardNext},
          {"3", kWizardPrevious},
          {"2B", kWizardCancel}},
         {"1", "2B", "1", "2B", "3", "2B"}},
        {"all kinds back and forth",
         {{"1", kWizardNext, Use(1, 1, 1)},
          {"2A", kWizardNext},
          {"2B", kWizardNext},
          {"2C", kWizardPrevious},
          {"2B", kWizardPrevious},
          {"2A", kWizardPrevious},
          {"1", kWizardNext},
          {"2A", kWizardNext},
          {"2B", kWizardNext},
          {"2C", kWizardNext},
          {"3", kWizardPrevious},
          {"2C", kWizardNext},
          {"3", kWizardCancel}},
         {"1", "2A", "2B", "2C", "2B", "2A", "1", "2A", "2B", "2C", "3", "2C", "3"}},
        {"images only, Previous from 3",
         {{"1", kWizardNext}, {"2A", kWizardNext}, {"3", kWizardPrevious}, {"2A", kWizardCancel}},
         {"1", "2A", "3", "2A"}},
    };
    // Every case ends on Cancel, which makes Run return 1, and unanswered at 0 means each scripted
    // answer was consumed.
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunWith(c.answers), 1);
        EXPECT_EQ(pages->shown, c.shown);
        EXPECT_EQ(pages->unanswered, 0u);
        ExpectUntouched();
    }
}

TEST_F(WizardRunTest, CancelOnAnyPageFreesAndTouchesNothing) {
    // From the second run on, the image is loaded before Cancel, so each run checks that the
    // controller frees it wherever it stops.
    const std::vector<std::vector<Answer>> runs = {
        {{"1", kWizardCancel}},
        {{"1", kWizardNext, Use(1, 1, 1)}, LoadImage(), {"2A", kWizardCancel}},
        {{"1", kWizardNext, Use(1, 1, 1)}, LoadImage(), {"2B", kWizardCancel}},
        {{"1", kWizardNext, Use(1, 1, 1)}, LoadImage(), {"2B", kWizardNext}, {"2C", kWizardCancel}},
        {{"1", kWizardNext}, LoadImage(), {"3", kWizardCancel}},
        {{"1", kWizardNext}, LoadImage(), AddSequence(), {"make", kWizardCancel}},
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        host.events.clear();
        EXPECT_EQ(RunWith(runs[i]), 1);
        EXPECT_EQ(objects_left, 0u);
        // Cancel before New must record no event at all; if one was recorded, the first is
        // printed.
        EXPECT_TRUE(host.events.empty()) << host.events.front();
        ExpectUntouched();
    }
}

TEST_F(WizardRunTest, MakesTheSceneAndEveryWantedFile) {
    // With ShowGotoDlg at 1 the run ends with the finished event naming the folder.
    host.profile["Settings/ShowGotoDlg"] = "1";
    const int result = RunWith({{"1", kWizardNext},
                                LoadImage(),
                                AddSequence(),
                                {"make", kWizardNext, [](WizardMakeSettings& s, WizardSequenceList&) {
                                     s.file_name = "Saver_1";
                                     s.generate_exe = true;
                                     s.generate_src = true;
                                     s.install = true;
                                     s.upload = true;
                                 }}});
    EXPECT_EQ(result, 1);
    // The trailing separator of the folder is not doubled.
    const std::string project = folder() + "/Saver_1.vdq";
    // The project is saved before the progress dialog opens. The screen saver and runner are made
    // from the project, the install takes the .scr beside it, and the progress dialog closes
    // before the upload and the finished notice.
    const std::vector<std::string> expected = {"new",
                                               "save " + project,
                                               "progress",
                                               "scr " + project,
                                               "exe " + project,
                                               "src",
                                               "install " + folder() + "/Saver_1.scr",
                                               "progress closed",
                                               "upload 1",
                                               "finished " + folder()};
    EXPECT_EQ(host.events, expected);
    EXPECT_TRUE(std::filesystem::exists(project));
    EXPECT_EQ(host.doc.GetPathName(), project);
    // The generated scene has to show the image loaded on step 2A.
    EXPECT_NE(host.SceneText().find("Show Image [photo.jpg"), std::string::npos);
    EXPECT_EQ(objects_left, 0u);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(WizardRunTest, FailingScreenSaverStepSkipsTheRest) {
    // When the screen saver step fails, the runner, source, install and upload steps never run,
    // but the progress close is still recorded, and Run returns 0.
    host.recording_maker.failing = "scr";
    const int result = RunWith({{"1", kWizardNext},
                                LoadImage(),
                                AddSequence(),
                                {"make", kWizardNext, [](WizardMakeSettings& s, WizardSequenceList&) {
                                     s.file_name = "Saver_1";
                                     s.generate_exe = s.generate_src = s.install = s.upload = true;
                                 }}});
    EXPECT_EQ(result, 0);
    const std::string project = folder() + "/Saver_1.vdq";
    const std::vector<std::string> expected = {"new", "save " + project, "progress", "scr " + project,
                                               "progress closed"};
    EXPECT_EQ(host.events, expected);
    // The generated scene stays open and saved.
    EXPECT_EQ(host.doc.GetPathName(), project);
}

TEST_F(WizardRunTest, RefusedNewGoesBackToTheMakeDialog) {
    // A refused New does not end the run: the make page comes back, and Cancel there returns 1
    // with the scene untouched.
    host.refuse_new = true;
    const int result =
        RunWith({{"1", kWizardNext}, LoadImage(), AddSequence(), Make(), {"make", kWizardCancel}});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pages->shown, (std::vector<std::string>{"1", "2A", "3", "make", "make"}));
    EXPECT_EQ(host.events, std::vector<std::string>{"new refused"});
    EXPECT_EQ(objects_left, 0u);
    ExpectUntouched();
}

TEST_F(WizardRunTest, FailedSaveIsReportedAndMakesNothing) {
    // The save fails, so nothing after it runs; the one message has to carry both the project path
    // and the host's failure text.
    host.fail_save = true;
    EXPECT_EQ(RunWith({{"1", kWizardNext}, LoadImage(), AddSequence(), Make()}), 0);
    const std::string project = folder() + "/Saver_1.vdq";
    EXPECT_EQ(host.events, (std::vector<std::string>{"new", "save " + project}));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_NE(notifier.messages[0].find(project), std::string::npos);
    EXPECT_NE(notifier.messages[0].find("disk full"), std::string::npos);
}

TEST_F(WizardRunTest, FolderThatCannotBeMadeIsReportedWithItsPath) {
    // A file where a folder of the path should be.
    const std::string blocked = "/dev/null/Wizard";
    host.profile["Settings/WizardPath"] = blocked;
    // The run goes on after each report: 2A and 3 are still shown, and the make page is shown
    // twice before Cancel.
    EXPECT_EQ(RunWith({{"1", kWizardNext}, LoadImage(), AddSequence(), Make(), {"make", kWizardCancel}}), 1);
    // Once after step 1, once after the Make dialog, which then comes again.
    ASSERT_EQ(notifier.messages.size(), 2u);
    EXPECT_NE(notifier.messages[0].find(blocked), std::string::npos);
    EXPECT_EQ(pages->shown, (std::vector<std::string>{"1", "2A", "3", "make", "make"}));
    ExpectUntouched();
}

TEST_F(WizardRunTest, EmptyWizardPathTakesTheDefaultFolder) {
    // With an empty WizardPath, Run takes the folder it is passed as its argument.
    host.profile["Settings/WizardPath"] = "";
    pages = std::make_unique<ScriptedPages>(std::vector<Answer>{{"1", kWizardCancel}});
    CWizardController wizard(host, pages.get());
    wizard.Run(folder() + "/default/");
    EXPECT_EQ(wizard.settings().local_folder, folder() + "/default/");
    // Run sets these defaults before the first page, so they hold even when the run is cancelled
    // on step 1.
    EXPECT_EQ(wizard.settings().RepeatForever, 1);
    EXPECT_EQ(wizard.settings().UseImages, 1);
    EXPECT_TRUE(wizard.settings().generate_scr);
    EXPECT_FALSE(wizard.settings().generate_exe);
}

TEST(WizardFolderTest, DefaultIsInTheDataFolder) {
    // XDG_DATA_HOME is saved and restored because the process environment is shared with the tests
    // that follow; the value is copied into a string before setenv replaces it.
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string kept = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/wizard-data", 1);
    // The folder is XDG_DATA_HOME followed by skenvara/Wizard/, with a trailing slash.
    EXPECT_EQ(DefaultWizardFolder(), "/tmp/wizard-data/skenvara/Wizard/");
    if (old)
        ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace skenvara::test
