/*
 * Tests for InternetFilesMaker: each test builds a CCommandList scene, calls GenerateInternetFiles
 * with settings from the internet fixture, and checks the page, text and config files it wrote,
 * either against golden files or exact strings, as well as the order of upload_list. Other tests
 * cover the escape and URL helpers on their own, how object file names are made plain and unique,
 * what a failed write leaves behind, single record formats, and how version 400 drops Flash media.
 * Output goes into a TempFolder that each test owns.
 */
#include "make/internet_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "make/script_format.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/internet_fixture.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

// Creates a temporary folder on construction and deletes it with all its contents on destruction;
// operator/ joins a name to it with a slash.
class TempFolder {
public:
    TempFolder() : path(test::MakeTempFolder()) {}
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload does not throw, so a failed cleanup cannot throw out of the
        // destructor.
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// Compares with the golden file, or rewrites it when SKENVARA_UPDATE_GOLDEN is set.
void ExpectGolden(const std::string& actual, const std::string& golden) {
    // Golden files sit under the fixtures folder in internet/, one subfolder per file version.
    const std::string path = std::string(SKENVARA_FIXTURES) + "/internet/" + golden;
    if (std::getenv("SKENVARA_UPDATE_GOLDEN")) {
        // In update mode the file is overwritten and nothing is compared, so such a run passes
        // whatever was written.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, test::ReadFile(path)) << golden;
}

// version_400 selects the older format; folder names its golden subfolder.
struct GoldenCase {
    bool version_400;
    const char* folder;
};

class InternetGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(InternetGoldenTest, FixtureSceneWritesTheGoldenFilesAndUploadsThePageLast) {
    // A decimal comma in the user's locale changes nothing in the files.
    test::ScopedGermanLocale locale;
    // The probe proves that "%.2f" really prints a comma, so the dots in the golden files show the
    // writer ignores the locale; without a German locale the test runs in the C locale.
    if (locale.active()) {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.2f", 2.5);
        EXPECT_STREQ(probe, "2,50");  // the locale is really in force
    } else {
        std::fprintf(stderr, "note: no German locale; writing in the C locale\n");
    }
    test::RecordingNotifier notifier;
    TempFolder out;
    CCommandList scene;
    test::BuildInternetFixtureScene(scene);
    InternetFilesMaker maker;
    std::string error;
    ASSERT_TRUE(maker.GenerateInternetFiles(
        scene, test::InternetFixtureSettings(out.path, GetParam().version_400), &error))
        << error;
    // A successful run must not have sent any message to the notifier.
    EXPECT_TRUE(notifier.messages.empty());
    const std::string dir = GetParam().folder;
    ExpectGolden(test::ReadFile(out / "promo.html"), dir + "/promo.html");
    ExpectGolden(test::ReadFile(out / "promo_text.html"), dir + "/promo_text.html");
    ExpectGolden(test::ReadFile(out / "promo_config.html"), dir + "/promo_config.html");

    // The objects first, then the text files, the page last: a failed upload leaves the old page with
    // the text files it was made with.
    std::vector<std::string> expected = {out / "promo000.jpg", out / "promo000.wav"};
    // Only version 500 writes and uploads the Flash object promo001.swf.
    if (!GetParam().version_400) expected.push_back(out / "promo001.swf");
    for (const char* name : {"news.html", "promo_text.html", "promo_config.html", "promo.html"})
        expected.push_back(out / name);
    EXPECT_EQ(maker.upload_list(), expected);
    EXPECT_EQ(test::ReadFile(out / "news.html"), "<html><body>News</body></html>");
    // The object's bytes are copied unchanged, carriage return, line feed and high bytes included.
    EXPECT_EQ(test::ReadFile(out / "promo000.jpg"), std::string("not really a jpeg\r\n\x01\xff"));
}

// The folder name supplies the test name suffix, v500 or v400.
INSTANTIATE_TEST_SUITE_P(Versions, InternetGoldenTest,
                         ::testing::Values(GoldenCase{false, "v500"}, GoldenCase{true, "v400"}),
                         [](const auto& p) { return std::string(p.param.folder); });

TEST(InternetFilesTest, EmptySceneGivesThreeLinePageTwoLineTextsAndThreeUploads) {
    TempFolder out;
    CCommandList scene;
    InternetFilesMaker maker;
    InternetMakeSettings s = test::InternetFixtureSettings(out.path, false);
    // A URL that ends in a folder gives the default page name zorv.html, and the same URL appears
    // in the Redirect element.
    s.url = "http://www.example.com/dir";  // no file name: the page is zorv.html
    ASSERT_TRUE(maker.GenerateInternetFiles(scene, s));
    // Every line ends in CR LF; an empty scene leaves only the VERSION line inside the comment
    // markers.
    EXPECT_EQ(test::ReadFile(out / "zorv.html"), "<ZORV><!--\r\nVERSION 500;\r\n--></ZORV>\r\n");
    EXPECT_EQ(test::ReadFile(out / "zorv_text.html"), "<ZORVText><!--\r\n--></ZORVText>\r\n");
    EXPECT_EQ(test::ReadFile(out / "zorv_config.html"),
              "<ZORVConfig><!--\r\n<UpdateData Version=500>\r\n<Update TimeType=1>6</Update>\r\n"
              "<Redirect>http://www.example.com/dir</Redirect>\r\n</UpdateData>\r\n--></ZORVConfig>\r\n");
    // With no objects three files are uploaded, and the page still comes last.
    EXPECT_EQ(maker.upload_list().size(), 3u);
    EXPECT_EQ(maker.upload_list().back(), out / "zorv.html");
}

TEST(InternetFilesTest, EscapesKeepEveryFieldSplitAndTagIntact) {
    // \+ followed by three decimal digits stands for a character code, so a comma becomes 044, a
    // blank 032 and a semicolon 059. InlineText escapes all three, Text none, and Field escapes
    // the comma and semicolon but keeps the blank.
    struct Case {
        std::string text;
        ScriptEscape mode;
        std::string expected;
    } cases[] = {
        {"a, b;", ScriptEscape::InlineText, "a\\+044\\+032b\\+059"},
        {"a, b;", ScriptEscape::Text, "a, b;"},
        {"a, b;", ScriptEscape::Field, "a\\+044 b\\+059"},
        {"x\r\ny\nz", ScriptEscape::Text, "x<br>y\\+010z"},
        {"\xe9", ScriptEscape::Text, "\\-023"},
        {"<br></TextItem>", ScriptEscape::Text, "\\+060br>\\+060/TextItem>"},
        {"C:\\dir", ScriptEscape::Field, "C:\\+092dir"},
        {"\r", ScriptEscape::Field, "\\+013"},
    };
    // In Text, CR LF becomes <br> and a lone LF 010, and every < is escaped so that no text closes
    // a tag; "\xe9" as a signed char is -23, written \-023. Field escapes a backslash (092) and a
    // lone CR (013).
    for (const Case& c : cases) EXPECT_EQ(EscapeScriptText(c.text, c.mode), c.expected) << c.text;
    // Blank, comma, semicolon, angle brackets and every UTF-8 byte are percent-encoded, while an
    // existing %41 is left as it is.
    EXPECT_EQ(EscapeScriptUrl("http://h/a b,c;d<e>\xc3\xbc%41"), "http://h/a%20b%2Cc%3Bd%3Ce%3E%C3%BC%41");
}

TEST(InternetFilesTest, UrlHelpers) {
    // The last path segment is dropped only when it is a file name like page.html; a bare host is
    // kept even though it has a dot.
    EXPECT_EQ(BaseUrlFromUrl("http://host/dir/page.html"), "http://host/dir");
    EXPECT_EQ(BaseUrlFromUrl("http://host/dir"), "http://host/dir");
    EXPECT_EQ(BaseUrlFromUrl("http://host.com"), "http://host.com");
    // The query after the name is cut off; a URL that ends in a slash, ends in "..", or is empty
    // falls back to zorv.html.
    EXPECT_EQ(ScriptNameFromUrl("host/dir/saver.htm?x=1"), "saver.htm");
    EXPECT_EQ(ScriptNameFromUrl("https://host/dir/"), "zorv.html");
    EXPECT_EQ(ScriptNameFromUrl("http://host/dir/.."), "zorv.html");
    EXPECT_EQ(ScriptNameFromUrl(""), "zorv.html");
    // The number is padded on the left to the given width: 2.5 with width 6 gives two blanks and
    // then "2.50".
    EXPECT_EQ(FormatFixed2(2.5, 6), "  2.50");
}

TEST(InternetFilesTest, ObjectNamesArePlainAndUniqueWithRenamingOff) {
    TempFolder out;
    CCommandList scene;
    const char* names[] = {"../../etc/evil.jpg", "C:\\pics\\a.jpg", "a.JPG", "promo.html", "..", ""};
    for (const char* name : names) {
        auto* item = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
        item->display_name = name;
        item->image = ByteBuffer(3, 7);
    }
    auto* media = static_cast<CMedia*>(scene.Append(std::make_unique<CMedia>()));
    media->display_name = "song";
    media->data = ByteBuffer(2, 1);
    InternetFilesMaker maker;
    InternetMakeSettings s = test::InternetFixtureSettings(out.path, false);
    s.rename_output = false;
    ASSERT_TRUE(maker.GenerateInternetFiles(scene, s));
    std::vector<std::string> names_written;
    // The loop stops three entries short of the end, so it leaves out the three script files that
    // follow the objects.
    for (size_t i = 0; i + 3 < maker.upload_list().size(); ++i)
        names_written.push_back(fs::path(maker.upload_list()[i]).filename().string());
    // Folder parts are stripped from both path styles; a.JPG clashes with a.jpg regardless of case
    // and becomes a_2.JPG, and the page's own name becomes promo_2.html. ".." and the empty name
    // fall back to promoNNNi with their place in the scene, 004 and 005.
    EXPECT_EQ(names_written, (std::vector<std::string>{"evil.jpg", "a.jpg", "a_2.JPG", "promo_2.html",
                                                       "promo004i", "promo005i", "song"}));
    // Every output is a regular file directly inside the folder: no name led into a subfolder or
    // above it.
    for (const auto& entry : fs::directory_iterator(out.path)) EXPECT_TRUE(entry.is_regular_file());
    // Ten entries: the seven objects plus the three script files.
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path), fs::directory_iterator{}), 10);
}

TEST(InternetFilesTest, AFailedWriteFailsWithAMessageAndNoUploadList) {
    test::RecordingNotifier notifier;
    TempFolder out;
    CCommandList scene;
    scene.Append(std::make_unique<CRepeat>());
    InternetFilesMaker maker;
    // The configuration cannot be written: a folder stands where the file would go.
    fs::create_directory(out / "promo_config.html");
    std::string error;
    EXPECT_FALSE(maker.GenerateInternetFiles(scene, test::InternetFixtureSettings(out.path, false), &error));
    // A failed run leaves the upload list empty and sends exactly one message, which names the
    // file that could not be written.
    EXPECT_TRUE(maker.upload_list().empty());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_NE(notifier.messages[0].find("promo_config.html"), std::string::npos);
    EXPECT_FALSE(fs::exists(out / "promo.html"));  // the page never names files that were not written

    auto* image = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
    image->display_name = "x.jpg";
    image->image = ByteBuffer(1, 0);
    InternetMakeSettings s = test::InternetFixtureSettings(out / "missing/folder", false);
    EXPECT_FALSE(maker.GenerateInternetFiles(scene, s, &error));
    // An output folder that does not exist also makes the run fail, and the last message starts
    // with the fixed abort text.
    EXPECT_EQ(notifier.messages.back().rfind("Cannot create ZORV file, aborting!", 0), 0u);
}

TEST(InternetFilesTest, RecordFieldFormats) {
    std::string out;
    CWait wait;
    wait.param.milliseconds = 123456;
    WriteWait(out, wait, false);
    // 123456 ms is written as 123.46 seconds, rounded to two places, after ABS.
    EXPECT_EQ(out, "WAIT ABS, 123.46;\r\n");
    out.clear();
    InternetFilesMaker maker;
    CCommandList scene;
    auto* image = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
    auto* show = static_cast<CCommand*>(scene.Append(MakeCommand(kCmdShow)));
    show->SetTarget(image);
    image->AddDependent(show);
    maker.WriteShow(out, *show, false);  // the target was never written as a definition
    // A target that was never written as a definition has no index, so -01 stands in its place.
    EXPECT_EQ(out.substr(0, 9), "SHOW -01,");
}

TEST(InternetFilesTest, Version400LeavesOutFlashAndRenumbersTheMedia) {
    TempFolder out;
    CCommandList scene;
    auto add_media = [&scene](const char* name, int32_t kind) {
        auto* m = static_cast<CMedia*>(scene.Append(std::make_unique<CMedia>()));
        m->display_name = name;
        m->kind = kind;
        m->data = ByteBuffer(4, 1);
        return m;
    };
    // One Flash and one wave medium, each with its own play and stop command.
    CMedia* flash = add_media("a.swf", kMediaFlash);
    CMedia* wave = add_media("b.wav", kMediaWave);
    for (CMedia* target : {flash, wave}) {
        CCommand* play = scene.Append(MakeCommand(kCmdPlay));
        play->SetTarget(target);
        target->AddDependent(play);
        CCommand* stop = scene.Append(MakeCommand(kCmdStop));
        stop->SetTarget(target);
        target->AddDependent(stop);
    }
    InternetFilesMaker maker;
    ASSERT_TRUE(maker.GenerateInternetFiles(scene, test::InternetFixtureSettings(out.path, true)));
    // In version 400 the Flash medium and its commands are left out, so the wave medium takes
    // index 000 and its file is named promo000.wav.
    EXPECT_EQ(test::ReadFile(out / "promo.html"),
              "<ZORV><!--\r\nVERSION 400;\r\n"
              "MEDIA 000, promo000.wav, 4, http://www.example.com/saver/promo000.wav;\r\n"
              "PLAY 000, OFF, ON, ABS, 1;\r\nSTOP 000;\r\n--></ZORV>\r\n");
}

}  // namespace
}  // namespace skenvara
