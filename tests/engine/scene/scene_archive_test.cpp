/*
 * Tests the scene archive format. A saved scene holds a header with version 25.1, a command count,
 * then each command's type and record. A dependents pass follows, in which target commands write a
 * count and the indices of the commands that point at them. Load builds a registry of the chosen
 * flavour and calls LoadScene, and LoadError turns a thrown ArchiveException into its cause. The
 * cases pin down exact byte layouts, byte-for-byte round trips of a scene using every command
 * type, builder-only thumbnails, the reading of hand-written older layouts, the accepted version
 * ranges, and whole refusal of malformed or truncated archives.
 */
#include "engine/scene/scene_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_text.h"
#include "platform/scramble.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/old_scene_writer.h"
#include "tools/scene/sample_scene.h"

namespace skenvara {
namespace {

using Bytes = ByteBuffer;

using test::WriteBaseRecord;
using test::WriteSceneHeader;

Bytes Save(CCommandList& list) {
    return SaveSceneToBytes(list);
}

// Reads as the program of `reader` does, with its own registry.
void Load(const Bytes& bytes, CCommandList& list, SceneReader reader = SceneReader::Builder) {
    // The registry's flavour follows the reader: Runtime for the runtime reader, Builder
    // otherwise.
    CCommandRegistry registry(
        {}, reader == SceneReader::Runtime ? EngineFlavour::Runtime : EngineFlavour::Builder);
    ArchiveReader r(bytes);
    LoadScene(r, list, registry, reader);
}

// Returns None when the load succeeds without throwing.
ArchiveCause LoadError(const Bytes& bytes, CCommandList& list, SceneReader reader = SceneReader::Builder) {
    try {
        Load(bytes, list, reader);
    } catch (const ArchiveException& e) {
        return e.cause();
    }
    return ArchiveCause::None;
}

// Appends a new T and returns it typed. The list owns it through the unique_ptr passed to Append.
template <class T>
T* Add(CCommandList& list) {
    return static_cast<T*>(list.Append(std::make_unique<T>()));
}

// Sets both sides of a link, the command's target and the target's dependents, which is the state
// a load rebuilds.
void Link(CCommand* command, CCommand* target) {
    command->SetTarget(target);
    target->AddDependent(command);
}

class SceneArchiveTest : public ::testing::Test {
protected:
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
};

TEST_F(SceneArchiveTest, EmptySceneIsHeaderVersionAndZeroCount) {
    CCommandList list;
    ArchiveWriter expected;
    WriteSceneHeader(expected, 25.1f);
    expected.WriteInt(0);
    // An empty scene is just the header and a count of 0.
    EXPECT_EQ(Save(list), expected.bytes());
    CCommandList back;
    Load(Save(list), back);
    EXPECT_TRUE(back.empty());
}

TEST_F(SceneArchiveTest, ImageWithoutBytesEndsAfterItsCount) {
    CCommandList list;
    auto* image = Add<CImageText>(list);
    // The URL and display name are set but must not appear in the bytes, because the image has no
    // bytes of its own.
    image->url = "http://not.written/";
    image->display_name = "not written either";
    ArchiveWriter expected;
    WriteSceneHeader(expected, 25.1f);
    expected.WriteInt(1);
    expected.WriteInt(kCmdImageText);
    WriteBaseRecord(expected);
    for (int v : {0, 1, 1, 0, 0, 0, 0}) expected.WriteInt(v);  // kind .. keep-aspect
    expected.WriteInt(0);                                      // byte count, nothing after it
    expected.WriteInt(0);                                      // dependents pass: none
    EXPECT_EQ(Save(list), expected.bytes());
}

// A length of 255 does not fit a one-byte prefix. It is written as 0xFF followed by 255 in two
// bytes, low byte first, and then the characters, each shifted by ScrambleAmount(255).
TEST_F(SceneArchiveTest, LabelOf255CharactersUsesTheThreeBytePrefix) {
    CCommandList list;
    Add<CRepeat>(list)->label.text = std::string(255, 'L');
    const Bytes bytes = Save(list);
    ArchiveWriter prefix;
    WriteSceneHeader(prefix, 25.1f);
    prefix.WriteInt(1);
    prefix.WriteInt(kCmdRepeat);
    // at points just past the Repeat's type, where its record, and so its label, begins.
    const size_t at = prefix.size();
    ASSERT_GT(bytes.size(), at + 3);
    EXPECT_EQ(bytes[at], 0xFF);
    EXPECT_EQ(bytes[at + 1], 0xFF);
    EXPECT_EQ(bytes[at + 2], 0x00);
    EXPECT_EQ(bytes[at + 3], static_cast<uint8_t>('L' - ScrambleAmount(255)));
    CCommandList back;
    Load(bytes, back);
    EXPECT_EQ(back[0]->label.text, std::string(255, 'L'));
}

TEST_F(SceneArchiveTest, ShowTargetIsWrittenOnlyInTheDependentsPass) {
    CCommandList list;
    auto* show = Add<CShow>(list);
    for (int i = 0; i < 3; ++i) Add<CComment>(list);
    auto* image = Add<CImageText>(list);
    Link(show, image);

    CCommandList lone;
    Add<CShow>(lone);
    const Bytes with_target = Save(list);
    const Bytes without_target = Save(lone);
    // The Show's record is the same with or without a target.
    ArchiveWriter head;
    WriteSceneHeader(head, 25.1f);
    const size_t record_start = head.size() + 4;  // after the count
    // The Show's record and everything after it in the lone scene match the linked scene from the
    // same offset.
    EXPECT_TRUE(std::equal(without_target.begin() + record_start, without_target.end(),
                           with_target.begin() + record_start));
    // The pass: the Image/Text at position 4 lists one dependent, position 0.
    ArchiveWriter tail;
    tail.WriteInt(1);
    tail.WriteInt(0);
    ASSERT_GE(with_target.size(), 8u);
    // The last 8 bytes belong to the image at position 4: a count of 1, then index 0.
    EXPECT_TRUE(std::equal(tail.bytes().begin(), tail.bytes().end(), with_target.end() - 8));

    CCommandList back;
    Load(with_target, back);
    // Loading restores both sides of the link.
    EXPECT_EQ(back[0]->GetTarget(), back[4]);
    EXPECT_EQ(back[4]->GetDependents()->entries(), std::vector<CCommand*>{back[0]});
}

// Every command type with values away from the defaults.
void BuildFullScene(CCommandList& list) {
    auto* text = Add<CImageText>(list);
    text->label.text = "title";
    text->kind = 1;
    // CRLF and non-ASCII characters test that text bytes survive unchanged.
    text->text = "Zwei Zeilen\r\nПривет";
    text->text_colour = MakeRgb(1, 2, 3);
    text->background_colour = MakeRgb(4, 5, 6);
    text->opaque = 0;
    text->justification = kJustifyRight;
    text->font.SetFaceName("Verdana");
    text->font.height = -20;
    text->font.italic = 1;
    text->url = "http://host/title.txt";
    text->explicit_width = 11;
    text->explicit_height = 12;
    text->source = kSourceNormal;

    auto* image = Add<CImageText>(list);
    image->image = Bytes(1000, 0xAB);
    image->display_name = "photo.jpg";
    image->url = "http://host/photo.jpg";
    image->full_screen = 1;
    image->keep_aspect = 1;
    image->source = kSourceWallpaper;

    auto* show = Add<CShow>(list);
    show->param.display.effect = 42;
    show->param.display.effect_speed = 500;
    show->param.display.letter_by_letter = 1;
    show->param.display.letter_speed = 1234;
    show->param.colour.colour = MakeRgb(9, 8, 7);
    show->param.colour.mixing = 1;
    Link(show, text);
    auto* move = Add<CMove>(list);
    move->param.display.free_move = 1;
    move->param.display.until_x = 300;
    move->param.display.until_x_cmp = kCmpNotEqual;
    move->param.display.and_flag = 1;
    move->param.display.step_y = -3;
    // The Move and the Hide both target the same image, so it lists two dependents.
    Link(move, image);
    auto* hide = Add<CHide>(list);
    hide->param.display.restore_after_hide = 0;
    Link(hide, image);
    auto* wait = Add<CWait>(list);
    wait->param.milliseconds = 2500;
    wait->SetDisabled(true);
    auto* cls = Add<CCls>(list);
    cls->param.colour = MakeRgb(10, 20, 30);
    cls->param.random = 1;
    cls->param.background = 0;
    Add<CRepeat>(list)->label.text = "loop";
    auto* until = Add<CUntil>(list);
    until->param.count = 7;
    until->param.infinite = 1;
    auto* line = Add<CLine>(list);
    line->pen_style = kPenDashDotDot;
    line->width = 3;
    line->display.start_x_mode = kPosAbsolute;
    line->display.start_x = 17;
    auto* media = Add<CMedia>(list);
    media->data = Bytes(300, 0x5A);
    media->display_name = "song.mid";
    media->kind = kMediaMidi;
    media->url = "http://host/song.mid";
    auto* play = Add<CPlay>(list);
    play->param.wait.count = 3;
    play->param.wait.wait = 1;
    play->param.wait.timed = 1;
    play->param.wait.timed_milliseconds = 4500;
    play->param.wait.x = 5;
    play->param.wait.y = 6;
    play->param.wait.width = 320;
    play->param.wait.height = 240;
    play->param.wait.x_mode = 1;
    Link(play, media);
    auto* stop = Add<CStop>(list);
    Link(stop, media);
    Add<CComment>(list)->text = "a; comment, with <br> and \\ in it";
    auto* url = Add<CUrl>(list);
    url->url = "https://example.org/?a=1";
    url->key_mode = kUrlKeyAny;
    url->monitoring_off = 0;
    auto* html = Add<CShowHtml>(list);
    html->name = "page.mht";
    html->data = Bytes(50, 0x11);
    html->fullscreen = 1;
    auto* html_url = Add<CShowHtml>(list);
    html_url->is_url = 1;
    html_url->name = "http://example.org/";
    Add<CHideHtml>(list)->restore_background = 0;
    IndentCommands(list, 2);
}

TEST_F(SceneArchiveTest, FullSceneRoundTripsByteForByte) {
    CCommandList list;
    BuildFullScene(list);
    const Bytes first = Save(list);
    CCommandList back;
    Load(first, back);
    ASSERT_EQ(back.size(), list.size());
    // Saving the loaded list again must reproduce the first bytes exactly.
    EXPECT_EQ(Save(back), first);
    EXPECT_EQ(DumpSceneText(back), DumpSceneText(list));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(back[i]->GetType(), list[i]->GetType());
        EXPECT_EQ(back[i]->IsDisabled(), list[i]->IsDisabled());
        // Targets are compared by index, since the two lists hold different objects.
        EXPECT_EQ(back[i]->GetTargetIndex(), list[i]->GetTargetIndex()) << i;
    }
    const auto* text = static_cast<const CImageText*>(back[0]);
    EXPECT_EQ(text->text, "Zwei Zeilen\r\nПривет");
    EXPECT_EQ(text->font.FaceName(), "Verdana");
    EXPECT_EQ(text->justification, kJustifyRight);
    // Position 11 is the Play and position 10 is its Media, counting from the text at 0.
    const auto* play = static_cast<const CPlay*>(back[11]);
    EXPECT_EQ(play->param.wait.timed_milliseconds, 4500);
    EXPECT_EQ(play->param.wait.x_mode, 1);
    EXPECT_EQ(static_cast<const CMedia*>(back[10])->data, Bytes(300, 0x5A));
}

TEST_F(SceneArchiveTest, BuilderMakesThumbnailsOfLoadedImages) {
    CCommandList list;
    auto* good = Add<CImageText>(list);
    const std::vector<uint8_t> bmp = MakeSampleBmp(64, 48);
    good->image.assign(bmp.begin(), bmp.end());
    good->display_name = "g.bmp";
    auto* broken = Add<CImageText>(list);
    broken->image.assign(bmp.begin(), bmp.begin() + 60);  // a header and no pixels
    broken->display_name = "b.bmp";
    CCommandList back;
    Load(Save(list), back);
    const auto* g = static_cast<const CImageText*>(back[0]);
    // The thumbnail is 160 by 120 pixels at 3 bytes each.
    EXPECT_EQ(g->thumbnail.size(), 160u * 120u * 3u);
    EXPECT_EQ(g->bitmap_width, 64);
    EXPECT_EQ(g->bitmap_height, 48);
    const auto* b = static_cast<const CImageText*>(back[1]);
    EXPECT_TRUE(b->thumbnail.empty());
    EXPECT_EQ(b->image.size(), 60u);  // the bytes themselves are kept

    CCommandList runtime;  // the runtime has no thumbnails
    // A runtime load of the same bytes must leave every thumbnail empty.
    Load(Save(list), runtime, SceneReader::Runtime);
    EXPECT_TRUE(static_cast<const CImageText*>(runtime[0])->thumbnail.empty());
}

TEST_F(SceneArchiveTest, RuntimeReadsTheSameScene) {
    CCommandList list;
    BuildFullScene(list);
    CCommandList back;
    Load(Save(list), back, SceneReader::Runtime);
    EXPECT_EQ(Save(back), Save(list));
}

// ---- Archives of older versions, written by hand from their layouts (tests/support) ----

using test::WriteOldScene;

// The parameter is the archive version that WriteOldScene writes.
class OldLayoutTest : public ::testing::TestWithParam<float> {
protected:
    test::ScopedEnvironment env;
};

TEST_P(OldLayoutTest, ReadsIntoTheExpectedValues) {
    const float v = GetParam();
    CCommandList list;
    Load(WriteOldScene(v), list);
    ASSERT_EQ(list.size(), 5u);

    const auto* text = static_cast<const CImageText*>(list[0]);
    EXPECT_EQ(text->label.text, "t");
    EXPECT_TRUE(text->IsText());
    EXPECT_EQ(text->opaque, 0);
    // The expected source is 1 for versions up to 1.0, 2 up to 2.1, and 3 after that.
    EXPECT_EQ(text->source, v < 1.01f ? 1 : v <= 2.1f ? 2 : 3);
    EXPECT_EQ(text->explicit_width, v > 24.8f ? 21 : 0);
    EXPECT_EQ(text->justification, v > 24.8f ? 2 : 0);
    EXPECT_EQ(text->text_colour, 0x010203u);
    EXPECT_EQ(text->text, "old text");
    EXPECT_EQ(text->font.FaceName(), "Arial");
    EXPECT_EQ(text->url, v > 24.4f ? "http://h/t.txt" : "");

    const auto* image = static_cast<const CImageText*>(list[1]);
    EXPECT_EQ(image->indent, 2);
    EXPECT_TRUE(image->IsDisabled());
    EXPECT_EQ(image->image, (Bytes{1, 2, 3}));
    EXPECT_EQ(image->display_name, "pic.bmp");
    EXPECT_EQ(image->url, v > 23.5f ? "http://h/pic.bmp" : "");

    const auto* show = static_cast<const CShow*>(list[2]);
    const CDisplayParam& d = show->param.display;
    // Only versions after 3.2 store the four modes directly; earlier ones map older fields onto
    // modes.
    if (v > 3.2f) {
        EXPECT_EQ(d.start_x_mode, 1);
        EXPECT_EQ(d.start_y_mode, 3);
        EXPECT_EQ(d.end_x_mode, 5);
        EXPECT_EQ(d.end_y_mode, 2);
    } else if (v >= 1.1f) {  // centre wins over random; neither is absolute
        EXPECT_EQ(d.start_x_mode, kPosCentre);
        EXPECT_EQ(d.start_y_mode, kPosCentre);
        EXPECT_EQ(d.end_x_mode, kPosAbsolute);
        EXPECT_EQ(d.end_y_mode, kPosRandom);
    } else {
        EXPECT_EQ(d.start_x_mode, kPosAbsolute);
        EXPECT_EQ(d.start_y_mode, kPosRandom);
        EXPECT_EQ(d.end_x_mode, kPosAbsolute);
        EXPECT_EQ(d.end_y_mode, kPosRandom);
    }
    EXPECT_EQ(d.start_x, 10);
    EXPECT_EQ(d.end_y, 40);
    EXPECT_EQ(d.step_y, 3);
    EXPECT_EQ(d.until_y, 200);
    EXPECT_EQ(d.move_speed, 5000);
    EXPECT_EQ(d.letter_speed, 1500);
    EXPECT_EQ(d.letter_by_letter, 1);
    EXPECT_EQ(d.keep_background, v >= 1.1f ? 1 : 0);
    // restore_after_hide is 1 only for versions 1.1 through 3.2.
    EXPECT_EQ(d.restore_after_hide, v > 3.2f ? 0 : v >= 1.1f ? 1 : 0);
    EXPECT_EQ(d.effect, v > 2.0f ? 44 : 0);
    EXPECT_EQ(d.effect_speed, v > 2.9f ? 650 : 100);
    EXPECT_EQ(show->param.colour.colour, 0x0A0B0Cu);
    EXPECT_EQ(show->param.colour.mixing, 2);
    EXPECT_EQ(show->GetTarget(), list[0]);

    const auto* media = static_cast<const CMedia*>(list[3]);
    EXPECT_EQ(media->data, (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(media->kind, v >= 2.0f ? kMediaMp3 : kMediaWave);
    EXPECT_EQ(media->url, v > 23.5f ? "http://h/a.mp3" : "");

    const auto* play = static_cast<const CPlay*>(list[4]);
    const CPlayWaitParam& p = play->param.wait;
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.wait, 1);
    EXPECT_EQ(p.x, v >= 2.1f ? 11 : 0);
    EXPECT_EQ(p.width, v >= 24.0f ? 320 : 0);
    EXPECT_EQ(p.x_mode, v >= 24.0f ? 1 : 5);
    EXPECT_EQ(p.fullscreen, v >= 24.0f ? 1 : 0);
    EXPECT_EQ(p.timed, v >= 24.8f ? 1 : 0);
    EXPECT_EQ(p.timed_milliseconds, v >= 24.8f ? 2500 : 1000);
    EXPECT_EQ(play->GetTarget(), list[3]);
}

INSTANTIATE_TEST_SUITE_P(Versions, OldLayoutTest,
                         ::testing::Values(1.0f, 1.1f, 2.1f, 3.0f, 3.3f, 24.0f, 24.8f, 25.0f),
                         [](const auto& p) {
                             const long tenths = std::lround(p.param * 10);  // 2.1f lies below 2.1
                             // Names each case by its tenths, for example V2_1 or V24_8.
                             return "V" + std::to_string(tenths / 10) + "_" + std::to_string(tenths % 10);
                         });

TEST_F(SceneArchiveTest, OldFileIsSavedBackInTheNewestLayout) {
    CCommandList old;
    Load(WriteOldScene(1.0f), old);
    const Bytes saved = Save(old);
    ArchiveReader r(saved);
    // The header string is skipped to reach the version float written after it.
    r.ReadString();
    EXPECT_EQ(r.ReadFloat(), 25.1f);
    // Reading the result as 25.1 gives the same commands.
    CCommandList again;
    Load(saved, again);
    // The re-saved old scene is stable: loading and saving it again changes nothing.
    EXPECT_EQ(Save(again), saved);
    EXPECT_EQ(DumpSceneText(again), DumpSceneText(old));
}

TEST_F(SceneArchiveTest, Version248DoesNotReadTheExplicitSizeFields) {
    // A 24.8 text record goes from the source straight to the colours; were the reader to take four more
    // ints, the text would come out wrong.
    CCommandList list;
    Load(WriteOldScene(24.8f), list);
    EXPECT_EQ(static_cast<const CImageText*>(list[0])->text, "old text");
}

TEST_F(SceneArchiveTest, AcceptedVersions) {
    for (float v : {1.0f, 1.1f, 2.1f, 2.2f, 3.0f, 3.1f, 3.3f, 3.6f, 23.6f, 24.0f, 24.5f, 24.8f, 25.0f, 25.1f})
        EXPECT_TRUE(IsBuilderVersion(v)) << v;
    // 24.9 is refused even though it lies between accepted versions; only the listed ones pass.
    for (float v : {0.0f, 1.2f, 20.0f, 25.2f, 24.9f}) EXPECT_FALSE(IsBuilderVersion(v)) << v;
    // The runtime accepts a range, 20.0 through about 25.1, rather than a list.
    EXPECT_FALSE(IsRuntimeVersion(19.9f));
    EXPECT_TRUE(IsRuntimeVersion(20.0f));
    EXPECT_TRUE(IsRuntimeVersion(25.0f));
    EXPECT_TRUE(IsRuntimeVersion(25.1f));
    // The bound is a double: whether the float 25.11 passes is decided by its exact value.
    EXPECT_EQ(IsRuntimeVersion(25.11f), static_cast<double>(25.11f) <= 25.11);
    EXPECT_FALSE(IsRuntimeVersion(25.2f));

    CCommandList list;
    // A 1.0 archive is below the runtime's range. It is refused with BadSchema, and nothing is
    // added to the list.
    EXPECT_EQ(LoadError(WriteOldScene(1.0f), list, SceneReader::Runtime), ArchiveCause::BadSchema);
    EXPECT_TRUE(list.empty());
}

// ---- Archives that must be refused, leaving the caller's list as it was ----

Bytes Corrupt(const std::function<void(ArchiveWriter&)>& body, int count) {
    // Writes a valid header and the given count, then whatever body adds, so each case can break
    // just one thing.
    ArchiveWriter w;
    WriteSceneHeader(w, 25.1f);
    w.WriteInt(count);
    body(w);
    return w.Take();
}

TEST_F(SceneArchiveTest, MalformedArchivesAreRefusedWholly) {
    struct Case {
        const char* name;
        Bytes bytes;
        ArchiveCause cause;
    };
    auto repeat = [](ArchiveWriter& w) {
        w.WriteInt(kCmdRepeat);
        WriteBaseRecord(w);
    };
    auto image = [](ArchiveWriter& w) {
        w.WriteInt(kCmdImageText);
        WriteBaseRecord(w);
        // Seven fields, then a byte count of 0, so no image bytes follow.
        for (int v : {0, 1, 1, 0, 0, 0, 0, 0}) w.WriteInt(v);
    };
    auto show = [](ArchiveWriter& w) {
        CShow s;
        w.WriteInt(kCmdShow);
        s.Save(w);
    };
    const Case cases[] = {
        {"type 16", Corrupt([](ArchiveWriter& w) { w.WriteInt(16); }, 1), ArchiveCause::BadSchema},
        {"type -1", Corrupt([](ArchiveWriter& w) { w.WriteInt(-1); }, 1), ArchiveCause::BadSchema},
        {"negative count", Corrupt([](ArchiveWriter&) {}, -1), ArchiveCause::BadSchema},
        {"count beyond data", Corrupt(repeat, 2), ArchiveCause::EndOfFile},
        {"truncated record",
         Corrupt(
             [](ArchiveWriter& w) {
                 w.WriteInt(kCmdWait);
                 WriteBaseRecord(w);
                 w.WriteInt(5);
             },
             1),
         ArchiveCause::EndOfFile},
        {"dependents index outside",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 show(w);
                 // The image lists one dependent at index 2, but only indices 0 and 1 exist.
                 w.WriteInt(1);
                 w.WriteInt(2);
             },
             2),
         ArchiveCause::BadSchema},
        {"negative dependents index",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 show(w);
                 w.WriteInt(1);
                 w.WriteInt(-1);
             },
             2),
         ArchiveCause::BadSchema},
        {"dependent of the wrong type",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 repeat(w);
                 // Index 1 is a Repeat, which cannot be an image's dependent.
                 w.WriteInt(1);
                 w.WriteInt(1);
             },
             2),
         ArchiveCause::BadSchema},
        {"Play listed by an Image/Text",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 w.WriteInt(kCmdPlay);
                 CPlay p;
                 p.Save(w);
                 w.WriteInt(1);
                 // The image lists the Play, which the test requires to be refused since a Play is
                 // not an image's dependent.
                 w.WriteInt(1);
             },
             2),
         ArchiveCause::BadSchema},
        // A command has one target: the writer lists it once, and taking it from an earlier owner would
        // cost a search of that owner's list.
        {"dependent listed twice by its owner",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 show(w);
                 // A count of 2, followed by index 1 twice.
                 for (int v : {2, 1, 1}) w.WriteInt(v);
             },
             2),
         ArchiveCause::BadSchema},
        {"dependent listed by two owners",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 image(w);
                 show(w);
                 // Both images list the Show at index 2.
                 for (int v : {1, 2, 1, 2}) w.WriteInt(v);
             },
             3),
         ArchiveCause::BadSchema},
        {"negative dependents count",
         Corrupt(
             [&](ArchiveWriter& w) {
                 image(w);
                 w.WriteInt(-3);
             },
             1),
         ArchiveCause::BadSchema},
        {"image byte count beyond data",
         Corrupt(
             [](ArchiveWriter& w) {
                 w.WriteInt(kCmdImageText);
                 WriteBaseRecord(w);
                 for (int v : {0, 1, 1, 0, 0, 0, 0}) w.WriteInt(v);
                 // The record claims 1000 image bytes, but only a short string follows.
                 w.WriteInt(1000);
                 w.WriteScrambledString("x");
             },
             1),
         ArchiveCause::BadSchema},
        {"media byte count negative",
         Corrupt(
             [](ArchiveWriter& w) {
                 w.WriteInt(kCmdMedia);
                 WriteBaseRecord(w);
                 w.WriteInt(-5);
             },
             1),
         ArchiveCause::BadSchema},
        {"html byte count beyond data",
         Corrupt(
             [](ArchiveWriter& w) {
                 w.WriteInt(kCmdShowHtml);
                 WriteBaseRecord(w);
                 CDisplayParam().Save(w);
                 w.WriteInt(0);
                 w.WriteInt(0);
                 w.WriteScrambledString("f.html");
                 // A byte count of 0x7FFFFFFF, far beyond the data.
                 w.WriteInt(0x7FFFFFFF);
             },
             1),
         ArchiveCause::BadSchema},
    };
    // Each case starts from a list holding one comment. A refused load must leave that same object
    // and nothing else.
    for (const Case& c : cases) {
        CCommandList list;
        auto* keep = Add<CComment>(list);
        keep->text = "kept";
        EXPECT_EQ(LoadError(c.bytes, list), c.cause) << c.name;
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(list[0], keep);
    }
}

TEST_F(SceneArchiveTest, ForeignHeaderIsRefused) {
    ArchiveWriter w;
    w.WriteString("Some Other Format");
    w.WriteFloat(25.1f);
    w.WriteInt(0);
    CCommandList list;
    EXPECT_EQ(LoadError(w.bytes(), list), ArchiveCause::BadSchema);
    // Empty input runs out before the header is read.
    EXPECT_EQ(LoadError(Bytes{}, list), ArchiveCause::EndOfFile);
}

TEST_F(SceneArchiveTest, EveryTruncationFailsCleanly) {
    CCommandList list;
    BuildFullScene(list);
    const Bytes bytes = Save(list);
    // Every seventh prefix length of a full scene is tried, and each must fail and leave the list
    // empty.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        CCommandList back;
        EXPECT_NE(LoadError(cut, back), ArchiveCause::None) << n;
        EXPECT_TRUE(back.empty());
    }
}

}  // namespace
}  // namespace skenvara
