/*
 * Tests of scene payloads: copy and paste between scenes, the links that pasted lines keep or
 * take, refusal of damaged payloads, the drop-effect rules, moving lines by a move payload, and
 * linking a line by hand. Fill builds a scene from a letter code with optional (dependent, target)
 * link pairs, and Shape prints a scene back as letters with "->line" on linked lines, so expected
 * scenes read as short strings. The fixture holds two documents with their lists, so a payload
 * copied from one can be pasted into the other. Paste is checked to be all or nothing: a refused
 * payload leaves the receiving scene's bytes and its modified flag untouched.
 */
#include "builder/core/scene_payload.h"

#include <gtest/gtest.h>

#include <cstring>

#include "builder/core/scene_list.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara {
namespace {

// Scenes are written as one letter per line: I Image/Text, S Show, H Hide, M Media, P Play, W Wait.
int TypeOf(char c) {
    // Any letter not listed, W among them, gives a Wait.
    switch (c) {
        case 'I':
            return kCmdImageText;
        case 'S':
            return kCmdShow;
        case 'H':
            return kCmdHide;
        case 'M':
            return kCmdMedia;
        case 'P':
            return kCmdPlay;
        default:
            return kCmdWait;
    }
}

// The link is set on both sides, the dependent's target and the target's dependents, so the
// scene's links are consistent in each direction.
void Link(CCommand* dependent, CCommand* target) {
    dependent->SetTarget(target);
    target->AddDependent(dependent);
}

// Each line's type letter and, for a linked line, "->" and its target's line.
std::string Shape(const CCommandList& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        const CCommand* c = list[i];
        // The type picks a letter from "ISHWM P" by position; any type other than the five named
        // gives position 3, W, so a Play gives position 6 and a Stop prints as W.
        out += "ISHWM P"[c->GetType() == kCmdImageText ? 0
                         : c->GetType() == kCmdShow    ? 1
                         : c->GetType() == kCmdHide    ? 2
                         : c->GetType() == kCmdMedia   ? 4
                         : c->GetType() == kCmdPlay    ? 6
                                                       : 3];
        // The target is printed by its line in the same list, as in "I S->0 ".
        if (const CCommand* t = c->GetTarget()) out += "->" + std::to_string(list.IndexOf(t));
        out += ' ';
    }
    return out;
}

class ScenePayloadTest : public ::testing::Test {
protected:
    // `links` lists (dependent line, target line) pairs.
    static void Fill(CSceneDoc& doc, SceneList& list, const std::string& code,
                     const std::vector<std::pair<int, int>>& links = {}) {
        // The receiving scene is rebuilt from scratch each time, linked, refilled into the view,
        // and its modified flag cleared so the tests can see whether a paste or move sets it.
        doc.GetCommandList().RemoveAll();
        for (char c : code) doc.GetCommandList().Append(MakeCommand(TypeOf(c)));
        for (auto [d, t] : links)
            Link(doc.GetCommandList()[static_cast<size_t>(d)], doc.GetCommandList()[static_cast<size_t>(t)]);
        list.Refill();
        doc.SetModifiedFlag(false);
    }
    // Replaces the whole selection with the given lines.
    static void Select(SceneList& list, const std::vector<size_t>& lines) {
        list.DeselectAll();
        for (size_t l : lines) list.SetSel(l, true);
    }
    // The scene's whole archive bytes, compared before and after a paste to prove nothing changed.
    ByteBuffer Dump() { return SaveSceneToBytes(doc_.GetCommandList()); }

    test::ScopedEnvironment env_;
    test::RecordingNotifier notifier_;
    CSceneDoc doc_;
    SceneList list_{doc_};
    CSceneDoc other_;
    SceneList other_list_{other_};
};

TEST_F(ScenePayloadTest, EveryTypeRoundTripsWithItsLinks) {
    // One command per type in type order, so src[kCmdShow] is the Show command; Show and Hide are
    // linked to the Image/Text and Stop to the Media.
    for (int type = 0; type < kCommandTypeCount; ++type) doc_.GetCommandList().Append(MakeCommand(type));
    CCommandList& src = doc_.GetCommandList();
    Link(src[kCmdShow], src[kCmdImageText]);
    Link(src[kCmdHide], src[kCmdImageText]);
    Link(src[kCmdStop], src[kCmdMedia]);
    list_.Refill();
    for (size_t i = 0; i < src.size(); ++i) list_.SetSel(i, true);
    // Every line is selected, so the payload carries all commands and all three links.
    const ByteBuffer payload = list_.CopyPayload(false);

    // Pasted into an empty scene with no selection, PastePosition is the end; the pasted scene
    // must archive to the same bytes and shape as the source, with all 16 lines selected and the
    // caret on the last.
    ASSERT_TRUE(other_list_.Paste(payload, other_list_.PastePosition()));
    EXPECT_EQ(SaveSceneToBytes(other_.GetCommandList()), Dump());
    EXPECT_EQ(Shape(other_.GetCommandList()), Shape(src));
    EXPECT_EQ(other_list_.GetSelectedLines().size(), 16u);
    EXPECT_EQ(other_list_.GetCaret(), 15);
    EXPECT_TRUE(other_.IsModified());
}

struct LinkCase {
    const char* why;
    const char* source;
    std::vector<std::pair<int, int>> links;
    std::vector<size_t> copied;
    bool cut;
    const char* receiver;  // null: paste back into the source after the cut
    // The receiver code is used with Fill; an empty string gives an empty receiving scene.
    const char* expected;  // the receiving scene's shape after the paste at its end
};

TEST_F(ScenePayloadTest, LinksFollowThePayloadOrTheReceivingLines) {
    const LinkCase cases[] = {
        {"a Show copied with its image links to the pasted image",
         "WIS",
         {{2, 1}},
         {1, 2},
         false,
         "",
         "I S->0 "},
        {"a Show copied alone links to the receiver's line of its image's old index",
         "IS",
         {{1, 0}},
         {1},
         false,
         "I",
         "I S->0 "},
        {"that line is no Image/Text: no link", "IS", {{1, 0}}, {1}, false, "W", "W S "},
        {"a Play never links to an Image/Text", "MP", {{1, 0}}, {1}, false, "I", "I P "},
        {"old index beyond the receiver: no link", "WWIS", {{3, 2}}, {3}, false, "I", "I S "},
        {"cut and pasted back: the target as it stands after the cut",
         "WIIIS",
         {{4, 2}},
         {0, 4},
         true,
         nullptr,
         "I I I W S->1 "},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.why);
        Fill(doc_, list_, c.source, c.links);
        Select(list_, c.copied);
        const ByteBuffer payload = list_.CopyPayload(c.cut);
        SceneList* target = &list_;
        // A cut deletes the copied lines without a question and pastes them back at the end of the
        // same list; a copy pastes at the end of a freshly filled receiver.
        if (c.cut) {
            ASSERT_TRUE(list_.DeleteSelected(false, nullptr));
        } else {
            Fill(other_, other_list_, c.receiver);
            target = &other_list_;
        }
        ASSERT_TRUE(target->Paste(payload, target->GetCount()));
        EXPECT_EQ(Shape(c.cut ? doc_.GetCommandList() : other_.GetCommandList()), c.expected);
    }
}

TEST_F(ScenePayloadTest, PastePositionAfterTheOneSelectedLineElseAtTheEnd) {
    Fill(doc_, list_, "WWWW");
    // With no selection the paste position is the end, 4; one selected line gives the line after
    // it, 2; two selected lines give the end again.
    EXPECT_EQ(list_.PastePosition(), 4u);
    Select(list_, {1});
    EXPECT_EQ(list_.PastePosition(), 2u);
    Select(list_, {1, 2});
    EXPECT_EQ(list_.PastePosition(), 4u);

    Fill(other_, other_list_, "I");
    other_list_.SetSel(0, true);
    // The Image is pasted at 2, between the Waits, and becomes the only selected line.
    ASSERT_TRUE(list_.Paste(other_list_.CopyPayload(false), 2));
    EXPECT_EQ(Shape(doc_.GetCommandList()), "W W I W W ");
    EXPECT_EQ(list_.GetSelectedLines(), std::vector<size_t>{2});
}

// Patches the 32-bit int at `offset` of a payload.
ByteBuffer Patched(ByteBuffer bytes, size_t offset, int32_t value) {
    // Written in the machine's own byte order, over the 4 bytes starting at offset.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

TEST_F(ScenePayloadTest, DamagedPayloadsAreRefusedWhole) {
    // Image, Show -> Image: the links are the last 16 bytes, two (flag, index) pairs.
    Fill(other_, other_list_, "IS", {{1, 0}});
    Select(other_list_, {0, 1});
    const ByteBuffer good = other_list_.CopyPayload(false);
    // The Image's pair starts at links and the Show's at links + 8, with its index at links + 12;
    // its good value is 0, the Image.
    const size_t links = good.size() - 16;
    ByteBuffer version_25_15 = good;
    const float v = 25.15f;
    std::memcpy(version_25_15.data(), &v, sizeof v);
    const struct {
        const char* why;
        ByteBuffer bytes;
    } cases[] = {
        {"type 16", Patched(good, 8, 16)},
        {"type -1", Patched(good, 8, -1)},
        {"a count beyond the bytes", Patched(good, 4, 1000)},
        {"a negative count", Patched(good, 4, -1)},
        {"flag 2", Patched(good, links + 8, 2)},
        {"a flag-1 link past the payload", Patched(good, links + 12, 2)},
        {"a negative flag-1 link", Patched(good, links + 12, -1)},
        {"a flag-1 link of the wrong type (Show onto Show)", Patched(good, links + 12, 1)},
        {"a flag-1 link on an Image/Text", Patched(Patched(good, links, 1), links + 4, 0)},
        {"version 25.15", version_25_15},
    };
    // The receiver "WI" starts unmodified; before holds its bytes so each refusal can be checked
    // to change nothing.
    Fill(doc_, list_, "WI");
    const ByteBuffer before = Dump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        EXPECT_FALSE(list_.Paste(c.bytes, 1, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Dump(), before);
        EXPECT_FALSE(doc_.IsModified());
    }
    // Cut short after any field (every shorter prefix), nothing is inserted either.
    for (size_t n = 0; n < good.size(); ++n) {
        ASSERT_FALSE(list_.Paste(std::span(good.data(), n), 1)) << n << " bytes";
        ASSERT_EQ(Dump(), before);
    }
    // The undamaged payload still pastes, and what is written afterwards is version 25.1.
    ASSERT_TRUE(list_.Paste(good, 1));
    EXPECT_EQ(Shape(doc_.GetCommandList()), "W I S->1 I ");
    const ByteBuffer saved = Dump();
    ArchiveReader ar(saved);
    ar.ReadString();
    // Reading the header string first places the reader at the version float.
    EXPECT_EQ(ar.ReadFloat(), 25.1f);
}

TEST_F(ScenePayloadTest, OlderPayloadVersionsAreReadInTheirFormat) {
    Fill(other_, other_list_, "W");
    other_list_.SetSel(0, true);
    ByteBuffer payload = other_list_.CopyPayload(false);
    const float v = 25.0f;
    // Only the version float is changed to 25.0; ReadScenePayload must still accept the payload,
    // read in that version's format, without pasting it.
    std::memcpy(payload.data(), &v, sizeof v);
    std::string error;
    EXPECT_TRUE(ReadScenePayload(payload, doc_.GetRegistry(), &error).has_value()) << error;
}

TEST(DropEffectTest, FirstMatchingRuleWins) {
    // The arguments follow DropState's field order: drag image, drag from this list, target line
    // (-1 below the last line), target was selected, dragged line count, dragged line's type,
    // target's type, Ctrl, Shift.
    auto state = [](bool image, bool here, int target, bool was_selected, size_t count, int dragged,
                    int target_type, bool ctrl, bool shift) {
        return DropState{image, here, target, was_selected, count, dragged, target_type, ctrl, shift};
    };
    const struct {
        const char* why;
        DropState s;
        DropEffect effect;
    } cases[] = {
        {"a drag from elsewhere copies", state(true, false, 2, false, 1, 0, 3, false, false),
         DropEffect::Copy},
        {"no drag image copies", state(false, true, 2, false, 1, 0, 3, false, false), DropEffect::Copy},
        {"below the last line copies", state(true, true, -1, false, 1, 0, 3, false, false), DropEffect::Copy},
        {"onto a dragged line: nothing", state(true, true, 2, true, 1, 0, 3, true, false), DropEffect::None},
        {"Image onto Hide links", state(true, true, 2, false, 1, 0, 3, false, false), DropEffect::Link},
        {"Image onto Hide with Ctrl+Shift links", state(true, true, 2, false, 1, 0, 3, true, true),
         DropEffect::Link},
        {"Media onto Stop links", state(true, true, 2, false, 1, 9, 11, false, false), DropEffect::Link},
        {"Media onto Show moves", state(true, true, 2, false, 1, 9, 1, false, false), DropEffect::Move},
        {"Image onto Hide with Ctrl copies", state(true, true, 2, false, 1, 0, 3, true, false),
         DropEffect::Copy},
        {"Image onto Hide with Shift moves", state(true, true, 2, false, 1, 0, 3, false, true),
         DropEffect::Move},
        {"two lines move", state(true, true, 2, false, 2, 0, 3, false, false), DropEffect::Move},
        {"two lines with Ctrl copy", state(true, true, 2, false, 2, 0, 3, true, false), DropEffect::Copy},
        {"two lines with Ctrl+Shift move", state(true, true, 2, false, 2, 0, 3, true, true),
         DropEffect::Move},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDropEffect(c.s), c.effect) << c.why;
}

TEST_F(ScenePayloadTest, MovedLinesLandAfterATargetBelowAndBeforeOneAbove) {
    const struct {
        std::vector<size_t> moved_ascending;
        int target, pressed;
        std::vector<int> order;  // the original lines in their new order
    } cases[] = {
        {{1, 2}, 4, 1, {0, 3, 4, 1, 2}},          {{3, 4}, 0, 3, {3, 4, 0, 1, 2}},
        {{0, 2, 5}, 4, 2, {1, 3, 4, 0, 2, 5, 6}}, {{1, 3, 6}, 2, 6, {0, 1, 3, 6, 2, 4, 5}},
        {{1, 5}, 3, 5, {0, 2, 1, 5, 3, 4, 6}},  // pressed below the target: before it
    };
    // The moved lines land after the target when the target is below the pressed line and before
    // it otherwise, in their ascending order: {1, 2} onto 4 pressed at 1 gives 0 3 4 1 2, and {1,
    // 5} onto 3 pressed at 5 gives 0 2 1 5 3 4 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moved_ascending) + " onto " + std::to_string(c.target));
        Fill(doc_, list_, std::string(c.order.size(), 'W'));
        std::vector<CCommand*> original;
        for (size_t i = 0; i < list_.GetCount(); ++i) original.push_back(list_.GetCommand(i));
        // The move payload is built from the ascending lines and read back against the current
        // line count, as a drop would receive it.
        const auto moved = ReadMovePayload(MovePayloadBytes(c.moved_ascending), list_.GetCount());
        ASSERT_TRUE(moved.has_value());
        list_.MoveLines(*moved, c.target, c.pressed);
        std::vector<int> order;
        for (size_t i = 0; i < list_.GetCount(); ++i)
            order.push_back(static_cast<int>(
                std::find(original.begin(), original.end(), list_.GetCommand(i)) - original.begin()));
        EXPECT_EQ(order, c.order);
        std::vector<size_t> selected;
        // The expected selection is the moved lines' new positions, sorted.
        for (size_t line : c.moved_ascending)
            selected.push_back(std::find(order.begin(), order.end(), static_cast<int>(line)) - order.begin());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(list_.GetSelectedLines(), selected);
        EXPECT_TRUE(doc_.IsModified());
    }
}

TEST(MovePayloadTest, RefusesLinesOutsideTheListOrOutOfOrder) {
    EXPECT_FALSE(ReadMovePayload(MovePayloadBytes({1, 5}), 5).has_value());
    ByteBuffer rising = MovePayloadBytes({1, 2});
    // Swapping the two 4-byte values at offsets 8 and 12 turns lines {1, 2} into 2 then 1, which
    // is refused as out of order.
    std::swap_ranges(rising.begin() + 8, rising.begin() + 12, rising.begin() + 12);
    EXPECT_FALSE(ReadMovePayload(rising, 5).has_value());
    // The int at offset 4 of a one-line payload raised to 100 is also refused.
    EXPECT_FALSE(ReadMovePayload(Patched(MovePayloadBytes({1}), 4, 100), 5).has_value());
    const ByteBuffer good = MovePayloadBytes({0, 4});
    for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(ReadMovePayload(std::span(good.data(), n), 5));
    // A link payload carries one 32-bit value and returns it unchanged; its first 6 bytes alone
    // are refused.
    EXPECT_EQ(ReadLinkPayload(LinkPayloadBytes(0xdeadbeefu)), 0xdeadbeefu);
    EXPECT_FALSE(ReadLinkPayload(std::span(LinkPayloadBytes(7).data(), 6)));
}

TEST_F(ScenePayloadTest, LinkLineTakesOnlyFittingTargets) {
    Fill(doc_, list_, "IHSM", {{2, 0}});
    EXPECT_TRUE(list_.LinkLine(1, list_.GetCommand(0)));
    EXPECT_EQ(Shape(doc_.GetCommandList()), "I H->0 S->0 M ");
    EXPECT_EQ(list_.GetSelectedLines(), std::vector<size_t>{1});
    EXPECT_EQ(doc_.GetCommandList()[0]->GetDependents()->size(), 2u);
    EXPECT_FALSE(list_.LinkLine(1, list_.GetCommand(3)));  // a Hide never takes a Media
    // A line past the end of the list is refused as well.
    EXPECT_FALSE(list_.LinkLine(9, list_.GetCommand(0)));
}

}  // namespace
}  // namespace skenvara
