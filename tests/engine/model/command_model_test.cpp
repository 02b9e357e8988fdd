/*
 * Tests of the command model: a registry that keeps one prototype per command type and fills a
 * palette tree; target/dependent links between commands and how removal, retargeting and editing
 * keep them in step; the Edit flow, where a scripted editor installed as an engine service changes
 * a working copy; and the pairing and looping of Repeat and Until. Each test gets a fresh scoped
 * environment and a notifier whose recorded messages the Until tests inspect.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/base/engine_services.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/model/command_dialogs.h"
#include "engine/scene/command_registry.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

class CommandModelTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    // Collects the messages shown to the user; the Until tests expect it empty after successful
    // checks and one message per failure.
    test::RecordingNotifier notifier;
};

// A palette made of plain records.
class FakeTree : public PaletteTree {
public:
    // The Item handles given out by InsertItem are pointers to these records, and GetItemData and
    // SetItemData cast them back.
    struct Node {
        std::string text;
        int image, selected;
        Item parent;
        CCommand* data;
    };
    // Nodes are kept in insertion order, so tests index them by position: node 0 is the root and
    // the prototypes follow.
    Item InsertItem(const std::string& text, int image, int selected, Item parent, CCommand* data) override {
        nodes.push_back(std::make_unique<Node>(Node{text, image, selected, parent, data}));
        return nodes.back().get();
    }
    CCommand* GetItemData(Item item) const override { return static_cast<Node*>(item)->data; }
    void SetItemData(Item item, CCommand* data) override { static_cast<Node*>(item)->data = data; }
    // The unique_ptr keeps each node's address stable while the vector grows, because Items are
    // raw pointers into these records.
    std::vector<std::unique_ptr<Node>> nodes;
};

// Codes 0 to kCommandTypeCount - 1 each give a prototype of that type and a new command of it; the
// codes just outside the range, -1 and 16, give neither.
TEST_F(CommandModelTest, FreshRegistryHasSixteenPrototypesAndAnEmptyScene) {
    CCommandRegistry registry;
    EXPECT_TRUE(registry.GetCommandList().empty());
    for (int code = 0; code < kCommandTypeCount; ++code) {
        ASSERT_NE(registry.GetPrototype(code), nullptr);
        EXPECT_EQ(registry.GetPrototype(code)->GetType(), code);
        // IndexOfPrototype maps a prototype pointer back to its type code.
        EXPECT_EQ(registry.IndexOfPrototype(registry.GetPrototype(code)), code);
        EXPECT_EQ(registry.CreateCommand(code)->GetType(), code);
    }
    EXPECT_EQ(registry.GetPrototype(16), nullptr);
    EXPECT_EQ(registry.GetPrototype(-1), nullptr);
    EXPECT_EQ(registry.CreateCommand(16), nullptr);
}

TEST_F(CommandModelTest, PaletteHoldsThePrototypesAndReplacesAnEditedOne) {
    CCommandRegistry registry;
    FakeTree tree;
    // Seventeen nodes result: the root "Commands" with no parent, then one child per prototype.
    EXPECT_EQ(registry.FillCommandPalette(tree), 1);
    ASSERT_EQ(tree.nodes.size(), 17u);
    EXPECT_EQ(tree.nodes[0]->text, "Commands");
    EXPECT_EQ(tree.nodes[0]->parent, nullptr);
    EXPECT_EQ(tree.nodes[1]->text, "Image/Text");
    EXPECT_EQ(tree.nodes[10]->text, "Multimedia/Flash");
    EXPECT_EQ(tree.nodes[16]->text, "HideHTML");
    // Node 5 holds the Wait prototype, as the replacement below confirms by handing it back.
    EXPECT_EQ(tree.nodes[5]->image, 6);
    EXPECT_EQ(tree.nodes[5]->parent, tree.nodes[0].get());

    CCommand* wait_proto = registry.GetPrototype(kCmdWait);
    static_cast<CWait*>(wait_proto)->param.milliseconds = 999;  // edited in place by the palette flow
    // The edited prototype comes back owned by the caller with its edit intact, and a fresh one at
    // default settings replaces it in both the registry and the tree item's data.
    std::unique_ptr<CCommand> taken = registry.ReplacePrototype(tree.nodes[5].get(), tree);
    ASSERT_EQ(taken.get(), wait_proto);
    EXPECT_EQ(static_cast<CWait*>(taken.get())->param.milliseconds, 999);
    EXPECT_NE(registry.GetPrototype(kCmdWait), wait_proto);
    EXPECT_EQ(tree.nodes[5]->data, registry.GetPrototype(kCmdWait));
    EXPECT_EQ(static_cast<CWait*>(registry.GetPrototype(kCmdWait))->param.milliseconds, 0);

    // The root holds no prototype, and a stale pointer is not one either.
    EXPECT_EQ(registry.ReplacePrototype(tree.nodes[0].get(), tree), nullptr);
    // Node 3 now points at the prototype taken out above, which the registry no longer holds, so
    // replacing fails and the item's data stays as it was.
    tree.nodes[3]->data = taken.get();
    EXPECT_EQ(registry.ReplacePrototype(tree.nodes[3].get(), tree), nullptr);
    EXPECT_EQ(tree.nodes[3]->data, taken.get());
}

TEST_F(CommandModelTest, DeletingAnImageClearsEveryReferrer) {
    CCommandList list;
    auto* image = static_cast<CImageText*>(list.Append(std::make_unique<CImageText>()));
    std::vector<CShow*> shows;
    for (int i = 0; i < 3; ++i) {
        auto* show = static_cast<CShow*>(list.Append(std::make_unique<CShow>()));
        show->SetTarget(image);
        image->AddDependent(show);
        shows.push_back(show);
    }
    // Number gives each command its position as its index, so the image at position 0 is target
    // index 0.
    list.Number();
    EXPECT_EQ(shows[1]->GetTargetIndex(), 0);
    // Destroying the image clears every dependent's target, so none is left holding a dangling
    // pointer and each target index becomes -1.
    list.Remove(0);  // destroys the image
    for (CShow* show : shows) {
        EXPECT_EQ(show->GetTarget(), nullptr);
        EXPECT_EQ(show->GetTargetIndex(), -1);
    }
}

TEST_F(CommandModelTest, DeletingAReferrerLeavesItsTarget) {
    CCommandList list;
    auto* media = static_cast<CMedia*>(list.Append(std::make_unique<CMedia>()));
    auto* play = list.Append(std::make_unique<CPlay>());
    auto* stop = list.Append(std::make_unique<CStop>());
    for (CCommand* c : {play, stop}) {
        c->SetTarget(media);
        media->AddDependent(c);
    }
    // Removing the Play at position 1 takes it off the media's dependents and leaves only the Stop
    // listed.
    list.Remove(1);
    EXPECT_EQ(media->GetDependents()->entries(), std::vector<CCommand*>{stop});
}

TEST_F(CommandModelTest, RetargetingLeavesTheOldTargetAndWaitsForTheCaller) {
    CImageText a, b;
    CShow show;
    show.SetTarget(&a);
    a.AddDependent(&show);
    // SetTarget takes the Show off its old target's dependents but does not list it with the new
    // one; the caller must call AddDependent, as on the next lines.
    show.SetTarget(&b);
    EXPECT_EQ(a.GetDependents()->size(), 0u);
    EXPECT_EQ(b.GetDependents()->size(), 0u);
    EXPECT_EQ(show.GetTarget(), &b);
    b.AddDependent(&show);
    EXPECT_EQ(b.GetDependents()->size(), 1u);
}

TEST_F(CommandModelTest, CopyFromKeepsDisabledFlagAndIndex) {
    CWait a, b;
    a.label.text = "source";
    a.indent = 4;
    a.param.milliseconds = 700;
    a.SetDisabled(true);
    a.SetIndex(9);
    b.SetIndex(2);
    // CopyFrom takes the label, indent and settings, but b keeps its own disabled flag (false) and
    // its index 2.
    b.CopyFrom(a);
    EXPECT_EQ(b.label.text, "source");
    EXPECT_EQ(b.indent, 4);
    EXPECT_EQ(b.param.milliseconds, 700);
    EXPECT_FALSE(b.IsDisabled());
    EXPECT_EQ(b.GetIndex(), 2);
}

// Plays the dialog's part: changes the working copy and answers.
class ScriptedEditor : public CommandEditor {
public:
    // Counts each call, lets the test change the working copy, and returns the scripted answer as
    // the dialog's result.
    int EditCommand(CCommand& copy, DialogParent) override {
        ++calls;
        if (change) change(copy);
        return answer;
    }
    std::function<void(CCommand&)> change;
    int answer = IDOK;
    int calls = 0;

private:
    // Declared after the other members, so they are initialised before this editor is put into the
    // engine services in force, where Edit finds it.
    ScopedEngineServices installed_{EngineServicesInForce().With(this)};
};

// Edit hands the editor a copy; on IDCANCEL the original is untouched, and only on IDOK is the
// copy written back, including the label edited through param.label.
TEST_F(CommandModelTest, EditCopiesBackOnlyOnOk) {
    ScriptedEditor editor;
    CWait wait;
    wait.label.text = "old";
    wait.param.milliseconds = 100;
    editor.change = [](CCommand& c) {
        auto& w = static_cast<CWait&>(c);
        EXPECT_EQ(w.param.label.text, "old");  // the dialog edits the label with the settings
        w.param.milliseconds = 2000;
        w.param.label.text = "new";
    };
    editor.answer = IDCANCEL;
    EXPECT_EQ(wait.Edit(nullptr), IDCANCEL);
    EXPECT_EQ(wait.param.milliseconds, 100);
    EXPECT_EQ(wait.label.text, "old");
    editor.answer = IDOK;
    EXPECT_EQ(wait.Edit(nullptr), IDOK);
    EXPECT_EQ(wait.param.milliseconds, 2000);
    EXPECT_EQ(wait.label.text, "new");
}

// On cancel the Show stays listed only by a; on OK it leaves a's dependents and joins b's, as the
// Edit flow moves the link itself.
TEST_F(CommandModelTest, EditMovesAReferrerBetweenTargets) {
    ScriptedEditor editor;
    CImageText a, b;
    CShow show;
    show.SetTarget(&a);
    a.AddDependent(&show);
    editor.change = [&](CCommand& c) {
        // The working copy points at the target without being listed by it.
        EXPECT_EQ(c.GetTarget(), &a);
        EXPECT_EQ(a.GetDependents()->size(), 1u);
        c.SetTarget(&b);
    };
    editor.answer = IDCANCEL;
    show.Edit(nullptr);
    EXPECT_EQ(show.GetTarget(), &a);
    EXPECT_EQ(a.GetDependents()->entries(), std::vector<CCommand*>{&show});
    EXPECT_EQ(b.GetDependents()->size(), 0u);
    editor.answer = IDOK;
    show.Edit(nullptr);
    EXPECT_EQ(show.GetTarget(), &b);
    EXPECT_EQ(a.GetDependents()->size(), 0u);
    EXPECT_EQ(b.GetDependents()->entries(), std::vector<CCommand*>{&show});
}

TEST_F(CommandModelTest, UrlEditNeedsARealUrl) {
    ScriptedEditor editor;
    CUrl url;
    url.url = "https://kept.example/";
    for (const char* entered : {"", "http://"}) {
        editor.change = [&](CCommand& c) { static_cast<CUrl&>(c).url = entered; };
        EXPECT_EQ(url.Edit(nullptr), IDCANCEL) << entered;
        EXPECT_EQ(url.url, "https://kept.example/");
    }
    editor.change = [](CCommand& c) { static_cast<CUrl&>(c).url = "https://new.example/"; };
    EXPECT_EQ(url.Edit(nullptr), IDOK);
    EXPECT_EQ(url.url, "https://new.example/");
}

// Only the label is copied back from a Repeat's edit: indent stays 6 although the copy set it to
// 0.
TEST_F(CommandModelTest, RepeatEditTakesOnlyTheLabel) {
    ScriptedEditor editor;
    CRepeat repeat;
    repeat.indent = 6;
    editor.change = [](CCommand& c) {
        c.label.text = "named";
        c.indent = 0;
    };
    EXPECT_EQ(repeat.Edit(nullptr), IDOK);
    EXPECT_EQ(repeat.label.text, "named");
    EXPECT_EQ(repeat.indent, 6);
}

// No editor is installed here, so Edit cannot run a dialog and reports IDCANCEL.
TEST_F(CommandModelTest, WithoutAnEditorEditingIsCancelled) {
    CWait wait;
    EXPECT_EQ(wait.Edit(nullptr), IDCANCEL);
}

// Until finds its Repeat by scanning back; nested pairs cancel out.
TEST_F(CommandModelTest, UntilPairsWithItsRepeat) {
    CCommandList list;
    // Trace: the Until at 3 passes the Wait and meets the Repeat at 1, so its loop starts at 2.
    // The Until at 4 counts the Until at 3 and skips past the Repeat at 1 to pair with the Repeat
    // at 0, so its loop starts at 1. The Until at 5 finds both Repeats taken and fails.
    const int types[] = {kCmdRepeat, kCmdRepeat, kCmdWait, kCmdUntil, kCmdUntil, kCmdUntil};
    CCommandRegistry registry;
    for (int t : types) list.Append(registry.CreateCommand(t));
    list[1]->SetDisabled(true);  // disabled commands count like enabled ones
    list.Number();
    auto* inner = static_cast<CUntil*>(list[3]);
    auto* outer = static_cast<CUntil*>(list[4]);
    auto* extra = static_cast<CUntil*>(list[5]);
    EXPECT_TRUE(inner->Check());
    EXPECT_EQ(inner->loop_start(), 2);
    EXPECT_TRUE(outer->Check());
    EXPECT_EQ(outer->loop_start(), 1);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_FALSE(extra->Check());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0], "Missing repeat command.");
}

// Every Until of random runs of Repeats, Untils and other commands pairs as the count back from it says,
// also after the list changed under a table made before.
TEST_F(CommandModelTest, UntilPairsAsTheBackwardCountSaysInAnyList) {
    // Reference model: depth starts at 1, each earlier Until raises it, and the Repeat that brings
    // it to 0 is the match; -1 if none does.
    auto counted_back = [](const CCommandList& list, size_t position) {
        int depth = 1;
        for (size_t i = position; i-- > 0;) {
            if (list[i]->GetType() == kCmdUntil) ++depth;
            if (list[i]->GetType() == kCmdRepeat && --depth == 0) return static_cast<int>(i);
        }
        return -1;
    };
    std::mt19937 random(7);
    CCommandRegistry registry;
    const int types[] = {kCmdRepeat, kCmdUntil, kCmdWait};
    for (int round = 0; round < 200; ++round) {
        CCommandList list;
        // Lengths run from 0 to 23, so empty lists are covered.
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) list.Append(registry.CreateCommand(types[random() % 3]));
        for (int change = 0; change < 2; ++change) {
            // p runs to one past the end, asking what an Until appended there would pair with.
            for (size_t p = 0; p <= list.size(); ++p)
                ASSERT_EQ(list.OpenRepeatAt(p), counted_back(list, p)) << "round " << round << " at " << p;
            // Inserts only a Repeat or an Until, anywhere including the end, so the second pass
            // checks OpenRepeatAt after the list changed.
            list.Insert(random() % (list.size() + 1), registry.CreateCommand(types[random() % 2]));
        }
    }
}

// Counts the commands that leave it one by one, in a counter that outlives it.
class CountingImage : public CImageText {
public:
    // The counter lives outside the image because RemoveAll destroys the image before the test
    // reads it.
    explicit CountingImage(int* removals) : removals_(removals) {}
    void RemoveDependent(CCommand* command) override {
        ++*removals_;
        CImageText::RemoveDependent(command);
    }

private:
    int* removals_;
};

// A scene going away lets every picture forget its Shows at once: a Show leaving its picture alone
// searches the picture's list, which for many Shows of one picture listed after them costs the square of
// their number.
TEST_F(CommandModelTest, RemovingAllLetsTargetsForgetTheirDependentsAtOnce) {
    int removals = 0;
    CCommandList list;
    std::vector<CShow*> shows;
    for (int i = 0; i < 1000; ++i)
        shows.push_back(static_cast<CShow*>(list.Append(std::make_unique<CShow>())));
    CCommand* image = list.Append(std::make_unique<CountingImage>(&removals));
    for (CShow* show : shows) {
        show->SetTarget(image);
        image->AddDependent(show);
    }
    list.RemoveAll();
    EXPECT_TRUE(list.empty());
    // Zero calls mean RemoveAll never made the thousand Shows leave the image one at a time.
    EXPECT_EQ(removals, 0);
}

TEST_F(CommandModelTest, CheckAllNumbersThenStopsAtTheFirstFailure) {
    CCommandList list;
    CCommandRegistry registry;
    // Never numbered: an Until finds its Repeat only once the list has given it its index.
    for (int t : {kCmdWait, kCmdRepeat, kCmdWait, kCmdUntil}) list.Append(registry.CreateCommand(t));
    // The list was never numbered; CheckAll numbers it first and, with every check passing,
    // returns the list's size.
    EXPECT_EQ(list.CheckAll(), list.size());
    EXPECT_EQ(static_cast<CUntil*>(list[3])->loop_start(), 2);  // the command after the Repeat
    EXPECT_TRUE(notifier.messages.empty());

    // The first Until without a Repeat fails; the one after it is not checked (one message only).
    list.Insert(0, registry.CreateCommand(kCmdUntil));
    list.Append(registry.CreateCommand(kCmdUntil));
    // Now U W R W U U: the first Until fails, and so would the last, yet only one message is
    // recorded, proving the check stops at position 0, which CheckAll returns.
    EXPECT_EQ(list.CheckAll(), 0u);
    EXPECT_EQ(notifier.messages.size(), 1u);
}

TEST_F(CommandModelTest, UntilLoopsCountTimes) {
    struct Case {
        int count;
        int infinite;
        int passes;  // how often the body runs before play goes on (capped at 50)
    };
    // A count of 0 still runs the body once, a count of -1 never ends the loop, and infinite
    // overrides a count of 2; the last two hit the cap of 50.
    for (const Case& c : {Case{1, 0, 1}, Case{3, 0, 3}, Case{0, 0, 1}, Case{-1, 0, 50}, Case{2, 1, 50}}) {
        CCommandList list;
        list.Append(std::make_unique<CRepeat>());
        list.Append(std::make_unique<CWait>());
        auto* until = static_cast<CUntil*>(list.Append(std::make_unique<CUntil>()));
        until->param.count = c.count;
        until->param.infinite = c.infinite;
        list.Number();
        ASSERT_TRUE(until->Check());
        int passes = 1;
        // Pass returns true to loop again and sets the position to the Repeat's, 0; the test then
        // puts the position back on the Until for the next pass.
        for (int position = 2; passes < 50 && until->Pass(position); ++passes) {
            EXPECT_EQ(position, 0);  // the Repeat's own position; the player's increment follows
            position = 2;
        }
        EXPECT_EQ(passes, c.passes) << c.count << "/" << c.infinite;
        // A new play starts the count afresh.
        until->param.running = 2;
        until->Check();
        EXPECT_EQ(until->param.running, 0);
    }
}

}  // namespace
}  // namespace skenvara
