// The wizard sequence's list line and settings copy.
#include <gtest/gtest.h>

#include <functional>

#include "builder/wizard/wizard_sequence.h"
#include "tests/support/engine_fixtures.h"

namespace skenvara::test {
namespace {

// One row of the Describe table. It holds the kind to build, a lambda that changes fields away
// from the constructor's defaults, and the exact line Describe must then write. name becomes the
// test's suffix.
struct DescribeCase {
    const char* name;
    SequenceKind kind;
    std::function<void(CWizardSequence&)> set;
    const char* expected;
};

// Unchanged fields show the defaults: Pos [Center,Center], Eff: Random Effect [100], Clear, Wait,
// Hide. Text and media names of ten characters appear as they are. Shorter ones are padded with
// spaces to ten, and longer ones are cut to ten with "... " added.
const DescribeCase kDescribe[] = {
    {"image_show", kSequenceImage, [](CWizardSequence& s) { s.ImageText.display_name = "photo.jpg"; },
     "Image [Show]:photo.jpg, Pos [Center,Center], Eff: Random Effect [100],  Clear, Wait, Hide."},
    // The end X value shows only in the absolute mode.
    {"image_move", kSequenceImage,
     [](CWizardSequence& s) {
         s.ImageText.display_name = "photo.jpg";
         s.UseMove = 1;
     },
     "Image [Move]:photo.jpg, Pos [Left,Center],[Right,Center], Clear, Wait, Hide."},
    {"image_move_absolute", kSequenceImage,
     [](CWizardSequence& s) {
         s.ImageText.display_name = "photo.jpg";
         s.UseMove = 1;
         // StartYMode 0 reads Top, EndXMode 5 prints EndX itself (640), and EndYMode 4 reads
         // Random (Preserve).
         s.EndXMode = 5, s.EndYMode = 4, s.StartYMode = 0;
         s.EndX = 640;
     },
     "Image [Move]:photo.jpg, Pos [Left,Top],[640,Random (Preserve)], Clear, Wait, Hide."},
    {"image_nothing_else", kSequenceImage,
     [](CWizardSequence& s) {
         s.ImageText.display_name = "p.png";
         // The chained assignment zeroes all three flags, which turns each word into its "No"
         // form.
         s.ClearFirst = s.WaitAfter = s.HideAtEnd = 0;
         // ShowXMode 3 reads Random, and ShowYMode 5 prints ShowY itself (-7). Effect 0 reads
         // None, and the pause 5 goes in the brackets.
         s.ShowXMode = 3, s.ShowYMode = 5, s.ShowY = -7, s.Effect = 0, s.EffectPause = 5;
     },
     "Image [Show]:p.png, Pos [Random,-7], Eff: None [5],  No clear, No wait, No hide."},
    {"text_ten", kSequenceText, [](CWizardSequence& s) { s.ImageText.text = "0123456789"; },
     "Text [Show]:0123456789, Pos [Center,Center], Eff: Random Effect [100],  Clear, Wait, Hide."},
    {"text_eleven", kSequenceText, [](CWizardSequence& s) { s.ImageText.text = "0123456789A"; },
     "Text [Show]:0123456789... , Pos [Center,Center], Eff: Random Effect [100],  Clear, Wait, Hide."},
    {"text_padded", kSequenceText, [](CWizardSequence& s) { s.ImageText.text = "Hi"; },
     "Text [Show]:Hi        , Pos [Center,Center], Eff: Random Effect [100],  Clear, Wait, Hide."},
    // Characters, not bytes: "ü" and "ß" are two bytes each.
    {"text_german_padded", kSequenceText, [](CWizardSequence& s) { s.ImageText.text = "Grüße"; },
     "Text [Show]:Grüße     , Pos [Center,Center], Eff: Random Effect [100],  Clear, Wait, Hide."},
    {"text_german_ten", kSequenceText, [](CWizardSequence& s) { s.ImageText.text = "Größenwahn"; },
     "Text [Show]:Größenwahn, Pos [Center,Center], Eff: Random Effect [100],  Clear, Wait, Hide."},
    {"text_german_cut", kSequenceText,
     [](CWizardSequence& s) {
         // The first ten characters are "Grüße aus ", space included, so the line shows "Grüße aus
         // ... ". UseMove also swaps the single position for a start and an end pair.
         s.ImageText.text = "Grüße aus München";
         s.UseMove = 1;
     },
     "Text [Move]:Grüße aus ... , Pos [Left,Center],[Right,Center], Clear, Wait, Hide."},
    {"video", kSequenceMedia,
     [](CWizardSequence& s) {
         s.Media.kind = kMediaAvi;
         s.Media.display_name = "a_long_movie.avi";
         // Only video shows the "Pos [x, y]" part. PlayCount 2 gives "Play 2 times".
         s.PlayCount = 2, s.MediaX = 5, s.MediaY = 6;
     },
     "Media [Video]:a_long_mov... , Play 2 times,  Pos [5, 6], Wait media to finish playing."},
    {"flash", kSequenceMedia,
     [](CWizardSequence& s) {
         s.Media.kind = kMediaFlash;
         s.Media.display_name = "intro.swf";
         // MediaXMode 1 shows Center in place of MediaX 99, while MediaY 20 is printed. Flash adds
         // a Size part holding the default width and height. WaitForMedia 0 gives the "Not wait"
         // wording.
         s.MediaXMode = 1, s.MediaX = 99, s.MediaY = 20, s.WaitForMedia = 0;
     },
     "Media [Flash]:intro.swf, Play 1 times,  Pos [Center, 20], Size [0, 0],  Not wait media to finish "
     "playing."},
    {"wave", kSequenceMedia,
     [](CWizardSequence& s) {
         s.Media.kind = kMediaWave;
         // Wave and MP3 both read Audio and carry no position or size.
         s.Media.display_name = "tone.wav";
     },
     "Media [Audio]:tone.wav, Play 1 times,  Wait media to finish playing."},
    {"mp3", kSequenceMedia,
     [](CWizardSequence& s) {
         s.Media.kind = kMediaMp3;
         s.Media.display_name = "song.mp3";
         s.PlayCount = 4;
     },
     "Media [Audio]:song.mp3, Play 4 times,  Wait media to finish playing."},
    {"midi", kSequenceMedia,
     [](CWizardSequence& s) {
         s.Media.kind = kMediaMidi;
         // The MIDI line holds only the wait part, with its leading space.
         s.Media.display_name = "tune.mid";
     },
     " Wait media to finish playing."},
};

class DescribeTest : public testing::TestWithParam<DescribeCase> {
protected:
    // Each row builds its sequence while this environment exists. The constructor takes EndX from
    // the environment's display width, as EndXIsTheDisplayWidth shows.
    ScopedEnvironment env;
};

TEST_P(DescribeTest, WritesTheListLine) {
    CWizardSequence s(GetParam().kind);
    GetParam().set(s);
    std::string line;
    s.Describe(line);
    EXPECT_EQ(line, GetParam().expected);
    // The line replaces what the string held.
    if (GetParam().kind != kSequenceMedia || s.Media.kind != kMediaMidi) {
        std::string again = "old text";
        s.Describe(again);
        EXPECT_EQ(again, GetParam().expected);
    }
}

// The name generator uses the row names, so these must stay unique and hold only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Rows, DescribeTest, testing::ValuesIn(kDescribe),
                         [](const testing::TestParamInfo<DescribeCase>& p) { return p.param.name; });

TEST(WizardSequenceTest, UnknownKindLeavesTheLine) {
    ScopedEnvironment env;
    CWizardSequence s(kSequenceImage);
    // The cast forces a kind value that no row uses, and Describe must then leave the string
    // unchanged.
    s.SetKind(static_cast<SequenceKind>(7));
    std::string line = "kept";
    s.Describe(line);
    EXPECT_EQ(line, "kept");
}

TEST(WizardSequenceTest, EndXIsTheDisplayWidth) {
    ScopedEnvironment env;
    // The display is set before construction, because the constructor reads the width into EndX.
    env.display = {1234, 567};
    CWizardSequence s(kSequenceImage);
    EXPECT_EQ(s.EndX, 1234);
    EXPECT_EQ(s.GetKind(), kSequenceImage);
}

// Every field a given value, different from the defaults and from each other.
void FillDistinct(CWizardSequence& s, int base) {
    // Fields get base+1, base+2 and so on in list order. There are 27 fields, so base 100 gives
    // 101 to 127 and base 200 gives 201 to 227, and the two ranges never overlap.
    int v = base;
    for (int32_t* f :
         {&s.WaitForMedia, &s.UseMove,     &s.HideAtEnd,  &s.WaitAfter, &s.ClearFirst, &s.StartX,
          &s.StartY,       &s.EndX,        &s.EndY,       &s.PlayCount, &s.ShowX,      &s.ShowY,
          &s.WaitSeconds,  &s.EffectPause, &s.Effect,     &s.ShowXMode, &s.ShowYMode,  &s.StartXMode,
          &s.StartYMode,   &s.EndXMode,    &s.EndYMode,   &s.MediaX,    &s.MediaY,     &s.MediaXMode,
          &s.MediaYMode,   &s.MediaWidth,  &s.MediaHeight})
        *f = ++v;
    // The base is written into the names, so a test can tell whose names the target ended up with.
    s.ImageText.display_name = "object" + std::to_string(base);
    s.Media.display_name = "media" + std::to_string(base);
}

// The kind is an int so that a value outside the enum can be passed. The two flags say which field
// group must follow the source.
struct CopyCase {
    const char* name;
    int kind;
    bool visual_copied;
    bool media_copied;
};

// Kind 5 matches no group, so nothing is copied, not even ClearFirst.
const CopyCase kCopy[] = {
    {"image", kSequenceImage, true, false},
    {"text", kSequenceText, true, false},
    {"media", kSequenceMedia, false, true},
    {"other", 5, false, false},
};

class CopySettingsTest : public testing::TestWithParam<CopyCase> {
protected:
    ScopedEnvironment env;
};

TEST_P(CopySettingsTest, CopiesOnlyTheSettingsOfTheKind) {
    const CopyCase& row = GetParam();
    // The source is an image and the target is media, but only the row's kind argument decides
    // which group is copied.
    CWizardSequence from(kSequenceImage), to(kSequenceMedia);
    FillDistinct(from, 100);
    FillDistinct(to, 200);
    from.CopySettingsTo(to, row.kind);

    // What the target held before, for the fields that must stay.
    CWizardSequence original(kSequenceMedia);
    // FillDistinct gives the same values for the same base, so this object holds exactly what the
    // target held before the copy.
    FillDistinct(original, 200);
    // A pointer to member lets one lambda compare any int32 field. The streamed name tells which
    // field failed.
    const auto check = [&](int32_t CWizardSequence::*field, bool copied, const char* what) {
        EXPECT_EQ(to.*field, copied ? from.*field : original.*field) << what;
    };
    for (auto [field, what] : std::initializer_list<std::pair<int32_t CWizardSequence::*, const char*>>{
             {&CWizardSequence::StartX, "StartX"},
             {&CWizardSequence::StartY, "StartY"},
             {&CWizardSequence::EndX, "EndX"},
             {&CWizardSequence::EndY, "EndY"},
             {&CWizardSequence::ShowX, "ShowX"},
             {&CWizardSequence::ShowY, "ShowY"},
             {&CWizardSequence::StartXMode, "SXM"},
             {&CWizardSequence::StartYMode, "SYM"},
             {&CWizardSequence::EndXMode, "EXM"},
             {&CWizardSequence::EndYMode, "EYM"},
             {&CWizardSequence::ShowXMode, "ShowXMode"},
             {&CWizardSequence::ShowYMode, "ShowYMode"},
             {&CWizardSequence::HideAtEnd, "HideAtEnd"},
             {&CWizardSequence::UseMove, "UseMove"},
             {&CWizardSequence::WaitAfter, "WaitAfter"},
             {&CWizardSequence::WaitSeconds, "WaitSeconds"},
             {&CWizardSequence::Effect, "Effect"},
             {&CWizardSequence::EffectPause, "EffectPause"}})
        check(field, row.visual_copied, what);
    // The media group, which only the media kind copies.
    for (auto [field, what] : std::initializer_list<std::pair<int32_t CWizardSequence::*, const char*>>{
             {&CWizardSequence::PlayCount, "PlayCount"},
             {&CWizardSequence::WaitForMedia, "WaitForMedia"},
             {&CWizardSequence::MediaX, "MediaX"},
             {&CWizardSequence::MediaY, "MediaY"},
             {&CWizardSequence::MediaXMode, "MediaXMode"},
             {&CWizardSequence::MediaYMode, "MediaYMode"},
             {&CWizardSequence::MediaWidth, "MediaWidth"},
             {&CWizardSequence::MediaHeight, "MediaHeight"}})
        check(field, row.media_copied, what);
    // Both kinds carry the clear flag.
    check(&CWizardSequence::ClearFirst, row.visual_copied || row.media_copied, "ClearFirst");
    // Settings copies never change the target's kind or either display name.
    EXPECT_EQ(to.GetKind(), kSequenceMedia);
    EXPECT_EQ(to.ImageText.display_name, "object200");
    EXPECT_EQ(to.Media.display_name, "media200");
}

INSTANTIATE_TEST_SUITE_P(Rows, CopySettingsTest, testing::ValuesIn(kCopy),
                         [](const testing::TestParamInfo<CopyCase>& p) { return p.param.name; });

TEST(WizardSequenceTest, CopyFromTakesEverything) {
    ScopedEnvironment env;
    CWizardSequence from(kSequenceText), to(kSequenceImage);
    FillDistinct(from, 300);
    // Fields outside FillDistinct are set too, so that CopyFrom is seen to take the kind, the text
    // and the media bytes, not only the numbers.
    from.ImageText.kind = 1;
    from.ImageText.text = "Grüße";
    from.Media.data = ByteBuffer{1, 2, 3};
    to.CopyFrom(from);
    std::string a, b;
    from.Describe(a);
    to.Describe(b);
    // Equal Describe lines check all the visual fields at once, and the fields below cover the
    // rest.
    EXPECT_EQ(a, b);
    EXPECT_EQ(to.GetKind(), kSequenceText);
    EXPECT_EQ(to.ImageText.text, "Grüße");
    EXPECT_EQ(to.Media.data, from.Media.data);
    EXPECT_EQ(to.MediaHeight, from.MediaHeight);
    EXPECT_EQ(to.WaitForMedia, from.WaitForMedia);
}

}  // namespace
}  // namespace skenvara::test
