/*
 * Tests of SceneList, the line view over a CSceneDoc's command list: indentation and the
 * Repeat/Until check, insert positions, deletion with a question, enabling and disabling lines,
 * and the text dump of a scene. Fill builds a scene from a letter code on the document's list and
 * then calls Refill, because the list lines are read only after that refill. The RecordingNotifier
 * keeps each message and icon shown, which the tests check after CheckScene and DumpScene.
 */
#include "builder/core/scene_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/notifier.h"
#include "platform/file_io.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

// One letter per command: R Repeat, U Until, u disabled Until, r disabled Repeat, S Show (no target, so
// its Check fails), W Wait, C Comment.
class SceneListTest : public ::testing::Test {
protected:
    // Letters outside the switch, C among them, give a Comment; only the lowercase letters make
    // the command disabled.
    void Fill(const std::string& code) {
        for (char c : code) {
            int type = kCmdComment;
            switch (c) {
                case 'R':
                case 'r':
                    type = kCmdRepeat;
                    break;
                case 'U':
                case 'u':
                    type = kCmdUntil;
                    break;
                case 'S':
                    type = kCmdShow;
                    break;
                case 'W':
                    type = kCmdWait;
                    break;
                default:
                    break;
            }
            auto command = MakeCommand(type);
            command->SetDisabled(c == 'u' || c == 'r');
            doc_.GetCommandList().Append(std::move(command));
        }
        // The view is refilled after every append, so its lines hold the commands just added.
        list_.Refill();
    }
    // Each line's indent in list order, for comparing with a case's expected vector.
    std::vector<int> Indents() {
        std::vector<int> out;
        for (size_t i = 0; i < list_.GetCount(); ++i) out.push_back(list_.GetCommand(i)->indent);
        return out;
    }

    test::ScopedEnvironment env_;
    test::RecordingNotifier notifier_;
    CSceneDoc doc_;
    SceneList list_{doc_};
};

struct CheckCase {
    const char* scene;
    std::vector<int> indents;
    bool passes;
    const char* message;  // the first message shown, or null
    // Checked as the single selected line and the caret; -1 for passing cases, where nothing is
    // selected.
    int selected;         // the only selected line (and caret) after a failure
};

TEST_F(SceneListTest, IndentAndCheckScene) {
    const CheckCase cases[] = {
        {"", {}, true, nullptr, -1},
        {"RWU", {0, 2, 0}, true, nullptr, -1},
        {"RSRWUU", {0, 2, 2, 4, 2, 0}, false, nullptr, 1},  // balanced; the Show's own Check fails
        {"UW", {0, 0}, false, "Missing repeat command.", 0},
        {"WRRWU", {0, 0, 2, 4, 2}, false, "Missing until command.", 4},
        {"RWUu", {0, 2, 0, 0}, true, nullptr, -1},  // a disabled Until does not count for the balance
        {"RRWuW", {0, 2, 4, 2, 2}, false, "Missing until command.", 4},  // but still lowers the indent
        {"RWUU", {0, 2, 0, 0}, false, "Missing repeat command.", 3},
        {"rUW", {0, 0, 0}, false, "Missing repeat command.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        doc_.GetCommandList().RemoveAll();
        notifier_.messages.clear();
        notifier_.icons.clear();
        Fill(c.scene);
        // Indent runs first so the indents are checked independently of CheckScene, which may
        // select lines and show messages.
        list_.Indent();
        EXPECT_EQ(Indents(), c.indents);
        EXPECT_EQ(list_.CheckScene(), c.passes);
        if (c.message) {
            ASSERT_EQ(notifier_.messages.size(), 1u);
            EXPECT_EQ(notifier_.messages[0], c.message);
            EXPECT_EQ(notifier_.icons[0], MessageIcon::Stop);
        } else if (c.passes) {
            EXPECT_TRUE(notifier_.messages.empty());
        }
        if (!c.passes) {
            EXPECT_EQ(list_.GetSelectedLines(), std::vector<size_t>{static_cast<size_t>(c.selected)});
            EXPECT_EQ(list_.GetCaret(), c.selected);
        } else {
            EXPECT_TRUE(list_.GetSelectedLines().empty());
        }
        // Each command's own index must equal its line, checked only when the scene passes.
        for (size_t i = 0; i < list_.GetCount() && c.passes; ++i)
            EXPECT_EQ(list_.GetCommand(i)->GetIndex(), static_cast<int>(i));
    }
}

TEST_F(SceneListTest, InsertPositions) {
    // On an empty list the new line goes to position 0, takes the caret and marks the document
    // modified.
    list_.InsertCommand(MakeCommand(kCmdWait), false);
    EXPECT_EQ(list_.GetCount(), 1u);
    EXPECT_EQ(list_.GetCaret(), 0);
    EXPECT_TRUE(doc_.IsModified());

    doc_.GetCommandList().RemoveAll();
    Fill("CCCCCCCCCC");
    list_.SetSel(3, true);
    list_.SetSel(5, true);
    list_.SetCaret(3);
    EXPECT_EQ(list_.InsertCommand(MakeCommand(kCmdRepeat), true), 10u);
    EXPECT_EQ(list_.GetSelectedLines(), std::vector<size_t>{10});
    EXPECT_EQ(list_.GetCaret(), 10);

    list_.SetCaret(3);
    EXPECT_EQ(list_.InsertCommand(MakeCommand(kCmdRepeat), false), 3u);
    EXPECT_EQ(list_.GetCommand(3)->GetType(), kCmdRepeat);
    EXPECT_EQ(list_.GetCommand(4)->indent, 2);  // indented after the insert
    EXPECT_EQ(list_.GetSelectedLines(), std::vector<size_t>{3});
    EXPECT_EQ(list_.GetCount(), doc_.GetCommandList().size());
}

TEST_F(SceneListTest, DeleteAsksSingularOrPluralAndObeysTheAnswer) {
    Fill("WRCUW");
    std::vector<std::string> asked;
    int answer = IDNO;
    auto ask = [&](const std::string& q) {
        asked.push_back(q);
        return answer;
    };
    // With nothing selected DeleteSelected returns false without calling ask.
    EXPECT_FALSE(list_.DeleteSelected(true, ask));  // nothing selected: no question
    EXPECT_TRUE(asked.empty());

    list_.SetSel(1, true);
    list_.SetSel(2, true);
    list_.SetSel(3, true);
    // Three selected lines give the plural question; the answer IDNO deletes nothing and leaves
    // the document unmodified.
    EXPECT_FALSE(list_.DeleteSelected(true, ask));
    EXPECT_EQ(asked.back(), "Are you sure you want to delete commands?");
    EXPECT_EQ(list_.GetCount(), 5u);
    EXPECT_FALSE(doc_.IsModified());

    answer = IDYES;
    EXPECT_TRUE(list_.DeleteSelected(true, ask));
    ASSERT_EQ(list_.GetCount(), 2u);
    EXPECT_EQ(doc_.GetCommandList().size(), 2u);
    EXPECT_EQ(list_.GetCommand(1)->indent, 0);
    EXPECT_TRUE(doc_.IsModified());

    list_.SetSel(0, true);
    EXPECT_TRUE(list_.DeleteSelected(true, ask));
    EXPECT_EQ(asked.back(), "Are you sure you want to delete command?");
    EXPECT_EQ(asked.size(), 3u);
    list_.SetSel(0, true);
    // With false the selected line is deleted without any question, so ask's count stays at 3.
    EXPECT_TRUE(list_.DeleteSelected(false, ask));  // no question asked
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(list_.GetCount(), 0u);
}

TEST_F(SceneListTest, ActivationMarksModifiedEvenWithoutChange) {
    Fill("WuW");
    list_.SetSel(1, true);
    list_.SetActivation(true);  // already disabled
    EXPECT_TRUE(list_.GetCommand(1)->IsDisabled());
    EXPECT_TRUE(doc_.IsModified());
    list_.SetSel(0, true);
    list_.SetActivation(true);
    EXPECT_TRUE(list_.GetCommand(0)->IsDisabled());
    EXPECT_FALSE(list_.GetCommand(2)->IsDisabled());
    list_.SetActivation(false);
    EXPECT_FALSE(list_.GetCommand(0)->IsDisabled());
    EXPECT_FALSE(list_.GetCommand(1)->IsDisabled());
    list_.GetCommand(2)->SetDisabled(true);
    // ActivateAll enables every line, selected or not, including the line disabled directly on its
    // command.
    list_.ActivateAll();
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(list_.GetCommand(i)->IsDisabled());
}

TEST_F(SceneListTest, DumpSceneWritesIndentedLinesWithCrLf) {
    const fs::path dir = fs::temp_directory_path() / "skenvara_dump_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The dump file name is the full scene path with ".txt" appended, the extension kept.
    EXPECT_EQ(SceneList::DumpFileName("/a/Intro.vdq"), "/a/Intro.vdq.txt");

    // With no commands DumpScene returns true at once: no save is asked and no message is shown.
    EXPECT_TRUE(list_.DumpScene(nullptr));  // empty list: nothing to do, no message
    EXPECT_TRUE(notifier_.messages.empty());

    Fill("RWU");
    list_.Indent();
    int saves = 0;
    // With no path, DumpScene calls the save callback once; this callback saves nothing, so the
    // path is still empty and the dump stops with the message.
    EXPECT_FALSE(list_.DumpScene([&] { ++saves; }));  // the save was cancelled
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0], "You have to save the scene.");

    const std::string project = (dir / "Intro.vdq").string();
    std::string written;
    // The callback saves the scene to Intro.vdq, so DumpScene then writes next to it and reports
    // the file name in written.
    ASSERT_TRUE(list_.DumpScene([&] { ASSERT_TRUE(doc_.OnSaveDocument(project)); }, &written));
    EXPECT_EQ(written, project + ".txt");
    ByteBuffer bytes;
    ASSERT_TRUE(ReadFileBytes(written, bytes));
    std::string r, w, u;
    list_.GetCommand(0)->Describe(r);
    list_.GetCommand(1)->Describe(w);
    list_.GetCommand(2)->Describe(u);
    // Each line is the command's Describe text, preceded by one space per indent step (indent 2
    // gives two spaces for the Wait) and ended with CR LF, including the last line.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), r + "\r\n  " + w + "\r\n" + u + "\r\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace skenvara
