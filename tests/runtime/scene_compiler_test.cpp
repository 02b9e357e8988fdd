#include "runtime/scene_compiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/commands/image_text.h"
#include "engine/commands/media.h"
#include "engine/commands/object_commands.h"
#include "engine/commands/simple_commands.h"
#include "engine/scene/command_registry.h"
#include "engine/scene/scene_archive.h"
#include "make/internet_files.h"
#include "platform/file_io.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/internet_fixture.h"

namespace skenvara {
namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() : path(test::MakeTempFolder()) {}
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Descriptions(CCommandList& list) {
    list.Number();
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string line;
        list[i]->Describe(line);
        const int target = list[i]->GetTargetIndex();
        out.push_back(line + " -> " + std::to_string(target));
    }
    return out;
}

// Writes the scene as web files, then reads, compiles and loads them as the update run does: the version
// folder is the output folder and the text-items file is fetched as TextFile000.html.
bool RoundTrip(CCommandList& scene, bool version_400, CCommandList& loaded, std::string* error,
               float* version = nullptr, bool rename = true, const std::string& url = {}) {
    Folder out;
    InternetFilesMaker maker;
    InternetMakeSettings settings = test::InternetFixtureSettings(out.path, version_400);
    settings.rename_output = rename;
    if (!url.empty()) settings.url = url;
    if (!maker.GenerateInternetFiles(scene, settings, error)) return false;
    CScriptReader reader;
    if (reader.ExtractBlock(out / "promo.html", out / "block.txt") != ScriptStatus::Ok) return false;
    reader.SplitStatements();
    if (reader.CollectObjects() != ScriptStatus::Ok) return false;
    std::vector<std::string> text_urls;
    for (size_t i = 0; i < reader.object_names.size(); ++i)
        if (reader.object_sizes[i] == -100 && text_urls.empty()) text_urls.push_back(reader.object_urls[i]);
    fs::copy_file(out / "promo_text.html", out / "TextFile000.html");
    CSceneCompiler compiler(reader, out.path, text_urls);
    if (!compiler.Compile(out / "scene.vdq", error)) return false;
    CCommandRegistry registry;
    ByteBuffer bytes;
    if (!ReadFileBytes(out / "scene.vdq", bytes, error)) return false;
    ArchiveReader ar(bytes);
    const float v = LoadScene(ar, loaded, registry, SceneReader::Runtime);
    if (version) *version = v;
    return ar.remaining() == 0;
}

TEST(SceneCompilerTest, FixtureSceneSurvivesTheWebFormAndLoads) {
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    test::ScopedGermanLocale locale;  // seconds are read with a decimal point whatever the locale
    CCommandList scene, loaded;
    test::BuildInternetFixtureScene(scene);
    std::string error;
    float version = 0;
    ASSERT_TRUE(RoundTrip(scene, false, loaded, &error, &version, false)) << error;
    EXPECT_EQ(version, 25.0f);
    EXPECT_EQ(Descriptions(loaded), Descriptions(scene));
    const auto& text = static_cast<const CImageText&>(*loaded[2]);
    const auto& original = static_cast<const CImageText&>(*scene[2]);
    EXPECT_EQ(text.text, original.text);
    EXPECT_EQ(text.font.height, -24);
    EXPECT_EQ(text.font.char_set, 204);
    EXPECT_EQ(text.justification, kJustifyCentre);
    const auto& image = static_cast<const CImageText&>(*loaded[1]);
    EXPECT_EQ(image.image, static_cast<const CImageText&>(*scene[1]).image);
    EXPECT_EQ(image.display_name, "sky.jpg");
    EXPECT_EQ(static_cast<const CMedia&>(*loaded[4]).kind, kMediaFlash);
    EXPECT_EQ(static_cast<const CWait&>(*loaded[8]).param.milliseconds, 2500);
}

// The page stores the text-items address escaped and the object list holds it plain: the text is found
// either way.
TEST(SceneCompilerTest, TextItemsAddressWithEscapedCharactersFindsItsFile) {
    test::ScopedEnvironment env;
    test::RecordingNotifier notifier;
    CCommandList scene, loaded;
    test::BuildInternetFixtureScene(scene);
    std::string error;
    ASSERT_TRUE(
        RoundTrip(scene, false, loaded, &error, nullptr, false, "www.example.com/my saver,1;%20/promo.html"))
        << error;
    EXPECT_EQ(static_cast<const CImageText&>(*loaded[2]).text,
              static_cast<const CImageText&>(*scene[2]).text);
}

TEST(SceneCompilerTest, EveryByteValueSurvivesInTextsAndComments) {
    test::ScopedEnvironment env;
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    all += "\r\n<br></TextItem></ZORV>\\+044;,";
    for (bool v400 : {false, true}) {
        CCommandList scene, loaded;
        auto* text = static_cast<CImageText*>(scene.Append(std::make_unique<CImageText>()));
        text->kind = 1;
        text->text = all;
        text->font.SetFaceName("Fa,ce;\\<x");
        auto* comment = static_cast<CComment*>(scene.Append(std::make_unique<CComment>()));
        comment->text = all;
        std::string error;
        ASSERT_TRUE(RoundTrip(scene, v400, loaded, &error)) << error;
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(static_cast<const CImageText&>(*loaded[0]).text, all) << v400;
        EXPECT_EQ(static_cast<const CImageText&>(*loaded[0]).font.FaceName(), "Fa,ce;\\<x");
        EXPECT_EQ(static_cast<const CComment&>(*loaded[1]).text, all) << v400;
    }
}

class CompileMalformedTest : public ::testing::Test {
protected:
    // Compiles a page in a folder holding a.jpg; returns whether it compiled, with the error.
    bool Compile(const std::string& statements, std::string* error) {
        WriteText(folder / "a.jpg", "jpeg");
        CScriptReader reader;
        if (reader.ExtractBlockFromText("<ZORV><!--" + statements + "--></ZORV>") != ScriptStatus::Ok)
            return false;
        reader.SplitStatements();
        CSceneCompiler compiler(reader, folder.path, {});
        const bool ok = compiler.Compile(folder / "out.vdq", error);
        EXPECT_EQ(ok, fs::exists(folder / "out.vdq")) << statements;
        // Nothing but the object file and a finished archive is ever left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator{}), ok ? 2 : 1);
        fs::remove(folder / "out.vdq");
        return ok;
    }
    Folder folder;
};

TEST_F(CompileMalformedTest, RefusesWhatItCannotWriteFaithfully) {
    const char* bad[] = {
        "",
        "REPEAT;",
        "VERSION 600;REPEAT;",
        "VERSION 123;",
        "VERSION 500;VERSION 500;",
        "VERSION 500;FROB 1;",
        "VERSION 500;repeat;",
        "VERSION 500;IMAGE 000, b.jpg, 4, NRM, 0, 0, OFF, OFF, http://h/b.jpg;",
        "VERSION 500;IMAGE 000, ..\\+047a.jpg, 4;",
        "VERSION 500;IMAGE 000, \\+04;",
        "VERSION 500;CLS ABS, 255/255;",
        "VERSION 500;CLS ABS;",
        "VERSION 500;LINE 1, 0, ABS, ABS, ABS, ABS, 0, 0, 1, 1, ABS, 1/2/3;",
        "VERSION 400;TEXT 000, a\\+0, Arial, REG, 12, NO, 000/000/000, TRA, 000/000/000, 000;",
        "VERSION 500;COMMENT ab\\;",
        "VERSION 500;COMMENT a;b;",
        "VERSION 500;IMAGE 000, a;b.jpg, 4, NRM, 0, 0, OFF, OFF, x;",
        "VERSION 500;SHOWHTML CTR, CTR, 0, 0, 1, 1, OFF, ON, gone.html, http://;",
    };
    for (const char* page : bad) {
        std::string error;
        EXPECT_FALSE(Compile(page, &error)) << page;
        EXPECT_FALSE(page[0] && error.empty()) << page;
    }
    std::string error;
    EXPECT_TRUE(Compile("VERSION 500;", &error)) << error;
    EXPECT_TRUE(
        Compile("VERSION 500;IMAGE 000, a.jpg, 4, NRM, 0, 0, OFF, OFF, x;SHOW 000;WAIT ABS, 0.29;", &error))
        << error;
}

// Builds the scene of a script block whose objects lie in `folder`.
bool BuildFromScript(const std::string& block, const std::string& folder, CCommandList& list,
                     std::string* error) {
    CScriptReader reader;
    if (reader.ExtractBlockFromText(block) != ScriptStatus::Ok) return false;
    reader.SplitStatements();
    CSceneCompiler compiler(reader, folder, {});
    return compiler.BuildScene(list, error);
}

TEST(SceneCompilerTest, RecordsAndDependentsFollowTheStatements) {
    Folder folder;
    WriteText(folder / "a.jpg", "jpeg");
    WriteText(folder / "Song.Wav", "RIFF");
    CCommandList list;
    std::string error;
    ASSERT_TRUE(BuildFromScript(
        "<ZORV><!--VERSION 500;IMAGE 000, a.jpg, 4, NRM, 0, 0, OFF, OFF, x;SHOW 000, CTR, CTR, 0, 0, 1, "
        "100, ON, NRM, 0;SHOW 0, LFT, TOP, 0, 0, 1, 100, ON, NRM, 0;WAIT ABS,   0.29;HIDE 000;"
        "MOVE 000, LFT, TOP, RGT, BTM, 0, 0, 0, 0, X, 1, 10, ON, ON;MOVE 000, LFT, TOP, RGT, BTM, 0, 0, "
        "0, 0, X, 1, 11, ON, ON;MEDIA 000, Song.Wav, 4, x;PLAY 000, OFF, ON, ABS, 1, 0, 0, OFF, CTR, "
        "ABS, 0, 0, -001;--></ZORV>",
        folder.path, list, &error))
        << error;
    ASSERT_EQ(list.size(), 9u);
    list.Number();
    std::vector<int> dependents;
    for (CCommand* c : list[0]->GetDependents()->entries()) dependents.push_back(c->GetIndex());
    EXPECT_EQ(dependents, (std::vector<int>{1, 4, 5, 6}));  // "0" is not "000"
    EXPECT_EQ(list[2]->GetTarget(), nullptr);
    EXPECT_EQ(static_cast<const CWait&>(*list[3]).param.milliseconds, 290);  // rounded, not truncated
    EXPECT_EQ(static_cast<const ObjectCommand&>(*list[5]).param.display.move_speed, 100000);
    EXPECT_EQ(static_cast<const ObjectCommand&>(*list[6]).param.display.move_speed, 1100);
    EXPECT_EQ(static_cast<const CMedia&>(*list[7]).kind, kMediaWave);
    const auto& play = static_cast<const CPlay&>(*list[8]);
    EXPECT_EQ(play.GetTarget(), list[7]);
    EXPECT_EQ(play.param.wait.x_mode, 1);
    EXPECT_EQ(play.param.wait.timed, 0);
}

// A media's kind comes from its bytes, as the builder took it; its name decides only when they tell
// nothing.
TEST(SceneCompilerTest, MediaKindsComeFromTheFilesContent) {
    Folder folder;
    WriteText(folder / "tune.ogg", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
    WriteText(folder / "movie.dat", std::string("FWS\6\0\0\0\0\x78", 9));
    WriteText(folder / "clip.avi", "????");
    WriteText(folder / "other.ogg", "????");
    CCommandList list;
    std::string error;
    ASSERT_TRUE(
        BuildFromScript("<ZORV><!--VERSION 500;MEDIA 000, tune.ogg, 14, x;MEDIA 001, movie.dat, 9, x;"
                        "MEDIA 002, clip.avi, 4, x;MEDIA 003, other.ogg, 4, x;--></ZORV>",
                        folder.path, list, &error))
        << error;
    ASSERT_EQ(list.size(), 4u);
    std::vector<int> kinds;
    for (size_t i = 0; i < list.size(); ++i) kinds.push_back(static_cast<const CMedia&>(*list[i]).kind);
    EXPECT_EQ(kinds, (std::vector<int>{kMediaMidi, kMediaFlash, kMediaAvi, kMediaMp3}));
}

}  // namespace
}  // namespace skenvara
