// A whole wizard run with the real make steps into a temporary folder: the screen saver file carries the
// saved project, and the runtime turns the Internet files back into the scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/wizard/file_maker.h"
#include "engine/scene/scene_text.h"
#include "platform/file_io.h"
#include "runtime/scene_compiler.h"
#include "runtime/script_reader.h"
#include "saver_file/scr_payload.h"
#include "tests/builder/wizard/wizard_test_host.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara::test {
namespace {

using Answer = ScriptedPages::Answer;

// Runs the whole wizard with a real WizardFileMaker made from the runtime and installer programs.
// The scripted pages ask for images and media, add three sequences, and turn every output on. The
// test then reads back the screen saver file, finds the length of its ELF image and the payload
// settings after it, and checks that the scene payload range holds exactly the bytes of the saved
// project. Last, the runtime's script reader and scene compiler rebuild the scene from the written
// script page and object files, and the result must match the host's scene text.
ByteBuffer Read(const std::string& path) {
    ByteBuffer bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

class WizardMakeTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = FreshTestFolder("wizard-make");
        // HOME and XDG_DATA_HOME are pointed under root_, so the install step lands in root_/data.
        std::filesystem::create_directories(root_ / "home");
        // The install step writes into the user's folders: keep them inside the test's folder.
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        // Sends the make steps to the real file maker instead of the host's recording one.
        host.active_maker = &maker;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string Folder() const { return (root_ / "out").string(); }

    ScopedEnvironment env;
    RecordingNotifier notifier;
    RecordingHost host;
    // The two program paths come from build-time macros.
    WizardFileMaker maker{SKENVARA_RUNTIME_PROGRAM, SKENVARA_INSTALLER_PROGRAM};
    std::filesystem::path root_;
};

TEST_F(WizardMakeTest, RunMakesFilesThatHoldTheScene) {
    host.profile["Settings/WizardPath"] = Folder() + "/";
    host.profile["Settings/ShowGotoDlg"] = "0";
    // UseImages is on by default and step 1 also turns on media, so pages 2A and 2B both follow.
    ScriptedPages pages({
        {"1", kWizardNext, [](WizardMakeSettings& s, WizardSequenceList&) { s.UseMedia = 1; }},
        {"2A", kWizardNext},
        {"2B", kWizardNext},
        {"3", kWizardNext,
         [](WizardMakeSettings&, WizardSequenceList& l) {
             // Two sequences with the same image name and bytes, the second with a Move, followed
             // by one wave sound.
             l.push_back(ImageSequence("photo.jpg", "not really a JPEG"));
             l.push_back(ImageSequence("photo.jpg", "not really a JPEG"));
             l.back()->UseMove = 1;
             l.push_back(MediaSequence("tone.wav", kMediaWave, "RIFF sound"));
         }},
        {"make", kWizardNext,
         [](WizardMakeSettings& s, WizardSequenceList&) {
             s.file_name = "Wizard_1";
             s.ss_type = 0;
             s.url = "www.example.com/savers";
             // Every output is asked for, so the screen saver, runner, source, install and upload
             // steps all run.
             s.generate_scr = s.generate_exe = s.generate_src = true;
             s.install = true;
             s.upload = true;
         }},
    });
    CWizardController wizard(host, &pages);
    // WizardPath is set in the profile, so the path passed to Run is never used; on failure the
    // first notifier message is shown.
    ASSERT_EQ(wizard.Run("/unused/"), 1) << (notifier.messages.empty() ? "" : notifier.messages[0]);
    EXPECT_TRUE(notifier.messages.empty());

    const std::string project = Folder() + "/Wizard_1.vdq";
    const ByteBuffer scr = Read(Folder() + "/Wizard_1.scr");
    // The payload starts where the ELF image ends, so that length is where reading begins.
    const auto length = ElfImageLength(scr);
    ASSERT_TRUE(length.has_value());
    ScrPayload payload;
    std::string why;
    ASSERT_TRUE(ReadPayloadSettings(scr, *length, &payload, &why)) << why;
    uint64_t begin = 0, end = 0;
    // begin and end are byte offsets into scr.
    ASSERT_TRUE(ScenePayloadRange(scr, *length, payload, &begin, &end));
    // The scene part of the payload has to be the .vdq project byte for byte.
    EXPECT_EQ(ByteBuffer(scr.begin() + static_cast<std::ptrdiff_t>(begin),
                         scr.begin() + static_cast<std::ptrdiff_t>(end)),
              Read(project));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/Wizard_1.run"));
    // The install copies the screen saver under XDG_DATA_HOME, which SetUp pointed at root_/data.
    EXPECT_TRUE(std::filesystem::exists(root_ / "data/skenvara/savers/Wizard_1.scr"));
    // The upload dialog gets every Internet file that was written.
    ASSERT_FALSE(host.uploaded.empty());
    // An uploaded entry may be an absolute path or a name relative to the output folder, so either
    // form is accepted.
    for (const std::string& file : host.uploaded)
        EXPECT_TRUE(std::filesystem::exists(file) || std::filesystem::exists(Folder() + "/" + file)) << file;

    // The runtime reads the script page and compiles it with the object files beside it.
    CScriptReader reader;
    // script_name is a name relative to the output folder.
    ASSERT_EQ(reader.ExtractBlock(Folder() + "/" + wizard.settings().script_name), ScriptStatus::Ok);
    reader.SplitStatements();
    // The compiler looks for the object files named by the script in the output folder.
    CSceneCompiler compiler(reader, Folder(), {});
    CCommandList compiled;
    ASSERT_TRUE(compiler.BuildScene(compiled, &why)) << why;
    // The compiled commands are indented by two before dumping, so they can be compared with the
    // host's scene text.
    IndentCommands(compiled, 2);
    EXPECT_EQ(DumpSceneText(compiled, "\n"), host.SceneText());
}

}  // namespace
}  // namespace skenvara::test
