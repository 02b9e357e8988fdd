/*
 * Checks the one-line text that Describe gives for each kind of command, using a table of rows run
 * as one parameterised test. Each row builds a fresh command, sets a few fields, and compares the
 * exact string. Other tests cover the seven-character short name, the edges of the effect name
 * table, indentation by nesting, and the text dump of the sample scene.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/commands/html_commands.h"
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/painting/effect_names.h"
#include "engine/scene/scene_text.h"
#include "tests/support/engine_fixtures.h"
#include "tools/scene/sample_scene.h"

namespace skenvara {
namespace {

// name becomes the test's suffix, make builds a new command for each run, and expected must match
// Describe's output exactly.
struct DescribeCase {
    const char* name;
    std::function<std::unique_ptr<CCommand>()> make;
    const char* expected;
};

// Default-constructs T and lets set change fields. An empty set keeps every default; for example,
// the "repeat" row gives just "Repeat".
template <class T>
std::unique_ptr<CCommand> Make(std::function<void(T&)> set = {}) {
    auto c = std::make_unique<T>();
    if (set) set(*c);
    return c;
}

// Targets live for the whole table.
CImageText& TextTarget() {
    // Function-local statics hold one object per function for the whole run. Show, Move, Hide,
    // Play and Stop rows keep plain pointers to these objects, so they must outlive each command.
    // The fields are reassigned on every call.
    static CImageText t;
    t.kind = 1;
    // The leading blank lines are skipped, and the short name stops after seven characters,
    // "Twelve " with its space, giving "Twelve ...".
    t.text = "\r\n\r\nTwelve letters\r\nsecond";
    return t;
}
CImageText& ShortText() {
    static CImageText t;
    t.kind = 1;
    t.text = "Short";
    return t;
}
CMedia& FlashTarget() {
    static CMedia m;
    m.kind = kMediaFlash;
    m.display_name = "intro.swf";
    return m;
}

// Worked numbers: 250 ms prints "0.25 sec" with the trailing zero dropped, and 123456789 ms keeps
// all three decimals. Count 1 gives "1 time", and any other count, -1 included, gives "times". A
// comment row prints its text alone, without its label.
const DescribeCase kCases[] = {
    {"cls", [] { return Make<CCls>([](CCls& c) { c.param.colour = MakeRgb(1, 2, 3); }); },
     "Cls [Colour: RGB(1, 2, 3)]"},
    {"cls random labelled",
     [] {
         return Make<CCls>([](CCls& c) {
             c.param.random = 1;
             c.label.text = "L";
         });
     },
     "Cls (L) [Colour: Random]"},
    {"wait", [] { return Make<CWait>([](CWait& c) { c.param.milliseconds = 250; }); },
     "Wait [Duration: 0.25 sec]"},
    {"wait long", [] { return Make<CWait>([](CWait& c) { c.param.milliseconds = 123456789; }); },
     "Wait [Duration: 123456.789 sec]"},
    {"wait random", [] { return Make<CWait>([](CWait& c) { c.param.random = 1; }); }, "Wait [Random]"},
    {"repeat", [] { return Make<CRepeat>(); }, "Repeat"},
    {"repeat labelled", [] { return Make<CRepeat>([](CRepeat& c) { c.label.text = "outer"; }); },
     "Repeat (outer)"},
    {"until one", [] { return Make<CUntil>(); }, "Until [1 time]"},
    {"until three", [] { return Make<CUntil>([](CUntil& c) { c.param.count = 3; }); }, "Until [3 times]"},
    {"until negative", [] { return Make<CUntil>([](CUntil& c) { c.param.count = -1; }); },
     "Until [-1 times]"},
    {"until infinite", [] { return Make<CUntil>([](CUntil& c) { c.param.infinite = 1; }); },
     "Until [Infinite]"},
    {"line",
     [] {
         return Make<CLine>([](CLine& c) {
             c.pen_style = 7;
             c.width = 2;
             c.display.start_x_mode = 5;
             c.display.start_x = 9;
         });
     },
     "Line [Width: 2, Style: DashDotDot, Start Position: (9, Random), End Position: (Random, Random), "
     "Colour: "
     "RGB(0, 0, 0), Mixing: No Mixing, Background: Yes]"},
    {"comment",
     [] {
         return Make<CComment>([](CComment& c) {
             c.text = "just words";
             c.label.text = "x";
         });
     },
     "just words"},
    {"comment empty", [] { return Make<CComment>(); }, ""},
    {"url",
     [] {
         return Make<CUrl>([](CUrl& c) {
             c.url = "http://a/";
             c.key_mode = kUrlKeyAny;
         });
     },
     "Url [Location:http://a/, Keys:Enter, F12 or Space ]"},
    {"url no key", [] { return Make<CUrl>(); }, "Url [Location:http://, Keys: ]"},
    {"url off", [] { return Make<CUrl>([](CUrl& c) { c.monitoring_off = 1; }); },
     "Url [All URL monitoring disabled ]"},
    {"show no target", [] { return Make<CShow>(); },
     "Show [?, Position: (Center, Center), Effect: None [100], ]"},
    {"show text letters",
     [] {
         return Make<CShow>([](CShow& c) {
             c.param.target = &TextTarget();
             c.param.display.letter_by_letter = 1;
             c.param.display.letter_speed = 1500;
             c.param.display.effect = 87;
             c.param.display.start_x_mode = 5;
             c.param.display.start_x = -4;
             c.param.display.start_y_mode = 4;
         });
     },
     "Show Text [Twelve ..., Position: (-4, Random (Preserve)), Effect: Roll Vertical [100], Letter By "
     "Letter Speed: 1500]"},
    {"move", [] { return Make<CMove>([](CMove& c) { c.param.target = &ShortText(); }); },
     "Move Text [Short, Start Position: (Left, Center), End Position: (Right, Center), Step X: 1, Speed: "
     "100000]"},
    {"move free",
     [] {
         // No target prints "?". A free move shows Step and Until instead of end positions, and
         // and_flag joins the two conditions with AND.
         return Make<CMove>([](CMove& c) {
             c.param.display.free_move = 1;
             c.param.display.until_x_cmp = 3;
             c.param.display.until_y_cmp = 9;
             c.param.display.and_flag = 1;
         });
     },
     "Move [?, Start Position: (0, 0), Step: (1, 1), Until: x <> 0 AND y ? 0, Speed: 100000]"},
    {"hide",
     [] {
         return Make<CHide>([](CHide& c) {
             c.param.target = &ShortText();
             c.label.text = "bye";
         });
     },
     "Hide (bye) Text [Short]"},
    {"image text",
     [] {
         return Make<CImageText>([](CImageText& c) {
             c.kind = 1;
             c.text = "Hello";
             c.text_colour = MakeRgb(255, 0, 0);
             c.opaque = 0;
         });
     },
     "Image/Text [Hello, TextColour: RGB(255, 0, 0), BkColour: RGB(224, 224, 224), BkMode: Transparent, "
     "Font: MS "
     "Sans Serif, ...]"},
    {"image", [] { return Make<CImageText>([](CImageText& c) { c.display_name = "a.jpg"; }); },
     "Image/Text [a.jpg]"},
    {"image unnamed", [] { return Make<CImageText>(); }, "Image/Text [?]"},
    {"media",
     [] {
         return Make<CMedia>([](CMedia& c) {
             c.kind = kMediaAvi;
             c.display_name = "v.avi";
         });
     },
     "Multimedia/Flash [v.avi] - Video"},
    {"media unknown kind", [] { return Make<CMedia>([](CMedia& c) { c.kind = 9; }); },
     "Multimedia/Flash [?]"},
    {"play flash",
     [] {
         return Make<CPlay>([](CPlay& c) {
             c.param.target = &FlashTarget();
             c.param.wait.x_mode = 1;
             c.param.wait.y = 7;
             c.param.wait.width = 300;
             c.param.wait.height = 200;
             c.param.wait.count = 2;
         });
     },
     "Play [intro.swf, Wait - 2 times, Position: (Center, 7), Size: (300, 200)]"},
    {"play timed",
     [] {
         // 1234 ms prints as "1.23 sec", two decimals here, unlike Wait. wait = 0 adds "No Wait".
         return Make<CPlay>([](CPlay& c) {
             c.param.wait.timed = 1;
             c.param.wait.timed_milliseconds = 1234;
             c.param.wait.wait = 0;
         });
     },
     "Play [?, Timed Flash (1.23 sec) - No Wait]"},
    {"play loop",
     [] {
         return Make<CPlay>([](CPlay& c) {
             c.param.wait.wait = 0;
             c.param.wait.loop = 1;
         });
     },
     "Play [?, No wait - Infinite]"},
    {"stop", [] { return Make<CStop>([](CStop& c) { c.param.target = &FlashTarget(); }); },
     "Stop [intro.swf]"},
    {"show html", [] { return Make<CShowHtml>([](CShowHtml& c) { c.name = "p.html"; }); },
     "ShowHTML [File [p.html]]"},
    {"hide html", [] { return Make<CHideHtml>(); }, "HideHTML [Restore Background]"},
    {"hide html plain", [] { return Make<CHideHtml>([](CHideHtml& c) { c.restore_background = 0; }); },
     "HideHTML []"},
};

// Each run gets its own test::ScopedEnvironment, held for as long as the command is built and
// described.
class DescribeTest : public ::testing::TestWithParam<DescribeCase> {
protected:
    test::ScopedEnvironment env;
};

TEST_P(DescribeTest, LineText) {
    std::string out;
    GetParam().make()->Describe(out);
    EXPECT_EQ(out, GetParam().expected);
}

// Parameter names may hold only letters, digits and underscores, so every other character becomes
// '_'; for example, "cls random labelled" becomes "cls_random_labelled".
INSTANTIATE_TEST_SUITE_P(Commands, DescribeTest, ::testing::ValuesIn(kCases), [](const auto& param_info) {
    std::string n = param_info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// The cut counts characters, not bytes: "Привет," is 7 characters but 13 UTF-8 bytes, and it is
// kept whole. With false there is no cut. Text made only of line breaks gives "?".
TEST(ShortNameTest, CutsAtSevenCharactersNotBytes) {
    CImageText t;
    t.kind = 1;
    std::string out;
    t.text = "Nine lett";
    t.AppendShortName(out, true);
    EXPECT_EQ(out, "Nine le...");
    out.clear();
    t.AppendShortName(out, false);
    EXPECT_EQ(out, "Nine lett");
    out.clear();
    t.text = "Привет, мир";
    t.AppendShortName(out, true);
    EXPECT_EQ(out, "Привет,...");
    out.clear();
    t.text = "\r\n\r\n";
    t.AppendShortName(out, true);
    EXPECT_EQ(out, "?");
}

// Names exist for 0 to 87. Both 88 and -1 fall outside and get "<not identified>".
TEST(EffectNamesTest, EdgesOfTheTable) {
    EXPECT_STREQ(GetEffectName(0), "None");
    EXPECT_STREQ(GetEffectName(3), "Random Effect");
    EXPECT_STREQ(GetEffectName(65), "Fade To Black");
    EXPECT_STREQ(GetEffectName(87), "Roll Vertical");
    EXPECT_STREQ(GetEffectName(88), "<not identified>");
    EXPECT_STREQ(GetEffectName(-1), "<not identified>");
}

// Trace: Repeat 0, Show 2, Repeat 2, Wait 4. The Until at index 4 closes the inner Repeat back to
// 2, even though it is disabled. The next Until closes to 0, and the extra Until stays at 0, never
// going negative. The last Wait is 0.
TEST(SceneTextTest, IndentFollowsTheNesting) {
    CCommandList list;
    for (int t : {kCmdRepeat, kCmdShow, kCmdRepeat, kCmdWait, kCmdUntil, kCmdUntil, kCmdUntil, kCmdWait})
        list.Append(MakeCommand(t));
    list[4]->SetDisabled(true);  // disabled commands still count
    IndentCommands(list, 2);
    std::vector<int> indents;
    for (size_t i = 0; i < list.size(); ++i) indents.push_back(list[i]->indent);
    EXPECT_EQ(indents, (std::vector<int>{0, 2, 2, 4, 2, 0, 0, 0}));
}

// The dump joins lines with \r\n, starts with the Cls line, and indents a Wait inside a Repeat by
// two spaces.
TEST(SceneTextTest, DumpOfTheSampleScene) {
    test::ScopedEnvironment env;
    CCommandList list;
    BuildSampleScene(list);
    const std::string dump = DumpSceneText(list);
    EXPECT_EQ(dump.substr(0, 30), "Cls [Colour: RGB(0, 0, 64)]\r\nS");
    EXPECT_NE(dump.find("\r\n  Wait [Duration: 1.5 sec]\r\n"), std::string::npos);
    EXPECT_NE(dump.find("\r\nUntil [3 times]\r\n"), std::string::npos);
}

}  // namespace
}  // namespace skenvara
