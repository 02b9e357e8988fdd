// The generated scenes, compared with scenes written out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "tests/builder/wizard/wizard_test_host.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara::test {
namespace {

// Checks scene generation against golden text files written by hand. Each ScriptCase row sets
// RepeatForever and fills the controller's sequence list. It then calls either GenerateScript,
// which writes into the host, or GeneratePreviewScript, whose returned commands the test adds to
// the host itself. Every row also uses ExpectLinked to check that each Show, Move, Hide and Play
// points at a definition in the same scene, and that this definition lists the command back as a
// dependent. Rows with a move step also check every Move's vertical step. Two more tests play a
// centre move one step at a time and count image definitions by their bytes.
enum class Generation { Script, PreviewRepeat, PreviewOnce };

struct ScriptCase {
    const char* golden;
    bool repeat_forever;
    Generation generation;
    std::function<void(WizardSequenceList&)> fill;
    // The sign gives the direction: -1 for a row that moves up, such as StartY 300 to EndY 50, and
    // 1 for one that moves down.
    int move_vertical_step = 0;  // the Move's vertical step, when the row has one to check
};

// Returns the sequence itself rather than the vector slot, so the reference stays valid when later
// push_backs reallocate the list.
CWizardSequence& Add(WizardSequenceList& list, std::unique_ptr<CWizardSequence> s) {
    list.push_back(std::move(s));
    return *list.back();
}

CWizardSequence& AddPhoto(WizardSequenceList& list) {
    return Add(list, ImageSequence("photo.jpg", "JPEG bytes"));
}

// Rows run in order, and the golden file stem becomes each test's name.
const ScriptCase kCases[] = {
    {"repeat_off.txt", false, Generation::Script, [](WizardSequenceList& l) { AddPhoto(l); }},
    // One image of one name and size: one definition that both groups act on.
    {"same_image_twice.txt", true, Generation::Script,
     [](WizardSequenceList& l) {
         AddPhoto(l);
         // Same name and bytes, so both sequences share one definition; the second adds a Move.
         AddPhoto(l).UseMove = 1;
     }},
    // Texts carry no bytes: the colour alone tells these two apart.
    {"text_two_colours.txt", false, Generation::Script,
     [](WizardSequenceList& l) {
         Add(l, TextSequence("Hello", MakeRgb(255, 0, 0)));
         Add(l, TextSequence("Hello", MakeRgb(0, 0, 255)));
     }},
    {"clear_off.txt", false, Generation::Script, [](WizardSequenceList& l) { AddPhoto(l).ClearFirst = 0; }},
    {"wait_off.txt", false, Generation::Script, [](WizardSequenceList& l) { AddPhoto(l).WaitAfter = 0; }},
    {"hide_off.txt", false, Generation::Script, [](WizardSequenceList& l) { AddPhoto(l).HideAtEnd = 0; }},
    {"show_effect_pause.txt", false, Generation::Script,
     [](WizardSequenceList& l) {
         CWizardSequence& s = AddPhoto(l);
         s.ShowXMode = 5, s.ShowX = 40, s.ShowYMode = 2;
         s.Effect = 10, s.EffectPause = 250, s.WaitSeconds = 5;
     }},
    {"default_move.txt", false, Generation::Script, [](WizardSequenceList& l) { AddPhoto(l).UseMove = 1; },
     1},
    {"equal_x_up.txt", false, Generation::Script,
     [](WizardSequenceList& l) {
         CWizardSequence& s = AddPhoto(l);
         s.UseMove = 1;
         s.StartXMode = s.EndXMode = s.StartYMode = s.EndYMode = 5;
         // X stays at 100 while Y runs from 300 down to 50, so each step is -1.
         s.StartX = s.EndX = 100, s.StartY = 300, s.EndY = 50;
     },
     -1},
    {"equal_x_down.txt", false, Generation::Script,
     [](WizardSequenceList& l) {
         CWizardSequence& s = AddPhoto(l);
         s.UseMove = 1;
         s.StartXMode = s.EndXMode = s.StartYMode = s.EndYMode = 5;
         // Y runs from 50 up to 300 at a fixed X, so each step is 1.
         s.StartX = s.EndX = 100, s.StartY = 50, s.EndY = 300;
     },
     1},
    // The default end X (the screen width) differs from the start X, yet both solve to the centre.
    {"center_up.txt", false, Generation::Script,
     [](WizardSequenceList& l) {
         CWizardSequence& s = AddPhoto(l);
         s.UseMove = 1;
         s.StartXMode = s.EndXMode = 1;
         s.StartYMode = 2, s.EndYMode = 0;
     },
     -1},
    {"media.txt", false, Generation::Script,
     [](WizardSequenceList& l) {
         Add(l, MediaSequence("tone.wav", kMediaWave, "RIFF"));
         CWizardSequence& mp3 = Add(l, MediaSequence("song.mp3", kMediaMp3, "ID3"));
         mp3.PlayCount = 3, mp3.ClearFirst = 0;
         CWizardSequence& midi = Add(l, MediaSequence("tune.mid", kMediaMidi, "MThd"));
         midi.WaitForMedia = 0, midi.ClearFirst = 0;
         CWizardSequence& flash = Add(l, MediaSequence("intro.swf", kMediaFlash, "FWS"));
         flash.PlayCount = 2, flash.MediaX = 10, flash.MediaY = 20, flash.ClearFirst = 0;
     }},
    {"preview_repeat.txt", false, Generation::PreviewRepeat, [](WizardSequenceList& l) { AddPhoto(l); }},
    {"preview_once.txt", true, Generation::PreviewOnce, [](WizardSequenceList& l) { AddPhoto(l); }},
};

class WizardScriptTest : public testing::TestWithParam<ScriptCase> {
protected:
    ScopedEnvironment env;
};

// Every command that acts on an object points at a definition in the same scene that lists it.
void ExpectLinked(const CCommandList& scene) {
    for (size_t i = 0; i < scene.size(); ++i) {
        const CCommand* c = scene[i];
        const int type = c->GetType();
        // Only these four command types act on an object; all other commands are skipped.
        if (type != kCmdShow && type != kCmdMove && type != kCmdHide && type != kCmdPlay) continue;
        const CCommand* target = c->GetTarget();
        ASSERT_NE(target, nullptr) << "line " << i;
        // An IndexOf of 0 or more means the target is in this scene and not in some other list.
        EXPECT_GE(scene.IndexOf(target), 0) << "line " << i;
        const auto& dependents = target->GetDependents()->entries();
        // The link must go both ways: the target's dependents have to include the command that
        // points at it.
        EXPECT_NE(std::find(dependents.begin(), dependents.end(), c), dependents.end()) << "line " << i;
    }
}

TEST_P(WizardScriptTest, GeneratesTheSceneWrittenByHand) {
    const ScriptCase& row = GetParam();
    RecordingHost host;
    CWizardController wizard(host, nullptr);
    wizard.settings().RepeatForever = row.repeat_forever;
    row.fill(wizard.sequences());
    if (row.generation == Generation::Script) {
        wizard.GenerateScript();
    } else {
        // The view holds raw pointers, and the sequences stay owned by the controller's list.
        CWizardSequenceArray view;
        for (auto& s : wizard.sequences()) view.push_back(s.get());
        // The preview commands are moved into the host, so SceneText and ExpectLinked cover them.
        for (auto& command : wizard.GeneratePreviewScript(view, row.generation == Generation::PreviewRepeat))
            host.AddCommand(std::move(command));
    }
    EXPECT_EQ(host.SceneText(), ReadGolden(row.golden));
    ExpectLinked(host.commands());
    if (row.move_vertical_step != 0) {
        for (size_t i = 0; i < host.commands().size(); ++i) {
            // Only Moves carry the vertical step, and the cast skips every other command.
            if (auto* move = dynamic_cast<const CMove*>(host.commands()[i])) {
                EXPECT_EQ(move->param.display.step_y, row.move_vertical_step);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WizardScriptTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScriptCase>& p) {
                             std::string name = p.param.golden;
                             // Cuts the name at the first dot, so "repeat_off.txt" becomes
                             // "repeat_off".
                             name.resize(name.find('.'));
                             return name;
                         });

// The upward move from the bottom centre, played headlessly, arrives at the top.
TEST(WizardMoveTest, CentreMoveUpReachesTheTop) {
    ScopedEnvironment env;
    RecordingHost host;
    CWizardController wizard(host, nullptr);
    wizard.settings().RepeatForever = 0;
    CWizardSequence& s = AddPhoto(wizard.sequences());
    s.UseMove = 1;
    s.StartXMode = s.EndXMode = 1;
    s.StartYMode = 2, s.EndYMode = 0;
    wizard.GenerateScript();
    const CMove* move = nullptr;
    for (size_t i = 0; i < host.commands().size(); ++i)
        if (!move) move = dynamic_cast<const CMove*>(host.commands()[i]);
    ASSERT_NE(move, nullptr);
    // Works on a copy, so solving and stepping never change the Move in the scene.
    CDisplayParam d;
    d.CopyFrom(move->param.display);
    const int w = 100, h = 50;
    // For a 100 x 50 object, StartYMode 2 solves the start to the bottom, cy - 50.
    d.Solve(w, h, env, EngineFlavour::Builder);
    ASSERT_EQ(d.current_y, env.display.cy - h);
    int steps = 0;
    while (!d.NextStep() && steps < 10000) ++steps;
    EXPECT_EQ(d.current_y, 0);
    // The X is the centre: half the screen width minus half of the 100-pixel width.
    EXPECT_EQ(d.current_x, env.display.cx / 2 - w / 2);
    // Each call moves one pixel, and the last one returns true. With a cy of 600, the move would
    // start at 550 and take 549 false calls plus the final one.
    EXPECT_EQ(steps + 1, env.display.cy - h);
}

// Two photos of one name and size but other bytes are two objects.
TEST(WizardDefinitionTest, SameNameAndSizeButOtherBytesAreTwoDefinitions) {
    ScopedEnvironment env;
    RecordingHost host;
    CWizardController wizard(host, nullptr);
    wizard.settings().RepeatForever = 0;
    Add(wizard.sequences(), ImageSequence("photo.jpg", "AAAA"));
    Add(wizard.sequences(), ImageSequence("photo.jpg", "BBBB"));
    // The first and third sequences share bytes, so they share one definition; "BBBB" gets a
    // second.
    Add(wizard.sequences(), ImageSequence("photo.jpg", "AAAA"));
    wizard.GenerateScript();
    std::vector<const CCommand*> definitions;
    for (size_t i = 0; i < host.commands().size(); ++i)
        if (host.commands()[i]->GetType() == kCmdImageText) definitions.push_back(host.commands()[i]);
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(definitions[0]->GetDependents()->size(), 4u);  // two Shows, two Hides
    EXPECT_EQ(definitions[1]->GetDependents()->size(), 2u);
    ExpectLinked(host.commands());
}

}  // namespace
}  // namespace skenvara::test
