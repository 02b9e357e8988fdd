#include "runtime/script_reader.h"

#include <gtest/gtest.h>

#include "runtime/text_items_file.h"
#include "runtime/update_config_file.h"

namespace skenvara {
namespace {

TEST(ScriptReaderTest, SplitsStatementsAndDropsTextAfterTheLastSemicolon) {
    CScriptReader r;
    ASSERT_EQ(r.ExtractBlockFromText("x<ZORV><!--\r\nVERSION 500;;\r\nIMAGE 000,a.jpg,5;tail--></ZORV>"),
              ScriptStatus::Ok);
    r.SplitStatements();
    EXPECT_EQ(r.statements(), (std::vector<std::string>{"VERSION 500", "IMAGE 000,a.jpg,5"}));
    EXPECT_EQ(r.Tokenize("IMAGE 000,a.jpg,5"), 4);
    EXPECT_EQ(r.GetToken(2), "a.jpg");
    EXPECT_EQ(r.GetToken(4), "");
    EXPECT_EQ(r.GetToken(-1), "");
    r.Tokenize("SHOW  001, \t CTR");
    EXPECT_EQ(r.GetToken(1), " 001");
    EXPECT_EQ(r.GetToken(2), "CTR");
    EXPECT_EQ(r.Tokenize("REPEAT"), 1);
}

TEST(ScriptReaderTest, CollectsObjectsForEachVersion) {
    struct Case {
        const char* page;
        std::vector<std::string> names;
        std::vector<int32_t> sizes;
        std::vector<std::string> urls;
    } cases[] = {
        {"VERSION 500;IMAGE 000, a.jpg, 12, NRM, 000, 000, OFF, OFF, http://h/a.jpg;"
         "TEXT 001, \"001\", Arial, REG, 12, NO, 000/000/000, TRA, 000/000/000, 000, 000, http://h/t.html;"
         "MEDIA 000, b.wav, 7, http://h/b.wav;SHOWHTML CTR, CTR, 0, 0, 1, 1, OFF, ON, p.html, http://;",
         {"a.jpg", "\"001\"", "b.wav", "p.html"},
         {12, -100, 7, -110},
         {"http://h/a.jpg", "http://h/t.html", "http://h/b.wav", ""}},
        {"VERSION 400;IMAGE 000, a.jpg, 12, NRM, http://h/a.jpg;TEXT 001, hi, Arial, REG, 12;",
         {"a.jpg"},
         {12},
         {"http://h/a.jpg"}},
        {"VERSION 450;TEXT 001, \"001\", A, REG, 1, NO, 0, TRA, 0, 0, http://h/t.html;",
         {"\"001\""},
         {-100},
         {"http://h/t.html"}},
    };
    for (const Case& c : cases) {
        CScriptReader r;
        ASSERT_EQ(r.ExtractBlockFromText(std::string("<ZORV><!--") + c.page + "--></ZORV>"),
                  ScriptStatus::Ok);
        r.SplitStatements();
        ASSERT_EQ(r.CollectObjects(), ScriptStatus::Ok) << c.page;
        EXPECT_EQ(r.object_names, c.names) << c.page;
        EXPECT_EQ(r.object_sizes, c.sizes) << c.page;
        EXPECT_EQ(r.object_urls, c.urls) << c.page;
    }
}

TEST(ScriptReaderTest, MalformedPagesAreRefused) {
    struct Case {
        std::string page;
        ScriptStatus status;
    } cases[] = {
        {"", ScriptStatus::MissingTags},
        {"\xff", ScriptStatus::MissingTags},
        {"<ZORV><!--VERSION 500;", ScriptStatus::MissingTags},
        {"VERSION 500;--></ZORV>", ScriptStatus::MissingTags},
        {"--></ZORV><ZORV><!--VERSION 500;", ScriptStatus::MissingTags},
        {"<ZORV><!-", ScriptStatus::MissingTags},
        {"<ZORV><!--", ScriptStatus::MissingTags},
        {std::string("<ZORV><!--VERSION 500;\0--></ZORV>", 33), ScriptStatus::MissingTags},
        {"<ZORV><!----></ZORV>", ScriptStatus::BadVersion},
        {"<ZORV><!--VERSION 600;--></ZORV>", ScriptStatus::BadVersion},
        {"<ZORV><!--VERSION x;--></ZORV>", ScriptStatus::BadVersion},
        {"<ZORV><!--REPEAT;VERSION 500;--></ZORV>", ScriptStatus::BadVersion},
        {"<ZORV><!--VERSION 500;VERSION 400;--></ZORV>", ScriptStatus::BadVersion},
        {"<ZORV><!--VERSION 500;IMAGE 000, ..\\+047x, 1;--></ZORV>", ScriptStatus::BadObject},
        {"<ZORV><!--VERSION 500;MEDIA 000, a/b.wav, 1;--></ZORV>", ScriptStatus::BadObject},
        {"<ZORV><!--VERSION 500;MEDIA 000, ab\\+0;--></ZORV>", ScriptStatus::BadObject},
        {"<ZORV><!--VERSION 500;SHOWHTML C, C, 0, 0, 0, 0, OFF, ON, .., x;--></ZORV>",
         ScriptStatus::BadObject},
    };
    for (const Case& c : cases) {
        CScriptReader r;
        ScriptStatus status = r.ExtractBlockFromText(c.page);
        if (status == ScriptStatus::Ok) {
            r.SplitStatements();
            status = r.CollectObjects();
        }
        EXPECT_EQ(status, c.status) << c.page;
    }
}

TEST(ScriptReaderTest, UnescapeAndColourAreStrict) {
    std::string out;
    ASSERT_TRUE(UnescapeScriptText("a<br>b\\+044\\-023\\+092", out));
    EXPECT_EQ(out, "a\r\nb,\xe9\\");
    for (const char* bad : {"\\", "x\\+04", "\\+0a4", "\\ 044", "\\+04"})
        EXPECT_FALSE(UnescapeScriptText(bad, out)) << bad;
    ASSERT_TRUE(UnescapeScriptText("<br", out));
    EXPECT_EQ(out, "<br");

    ColorRef c = 0;
    ASSERT_TRUE(ParseScriptColour("255/128/001", c));
    EXPECT_EQ(c, 0x0180FFu);
    ASSERT_TRUE(ParseScriptColour("300-000-000", c));
    EXPECT_EQ(c, 44u);
    for (const char* bad : {"", "1/2/3", "255/128/01", "255/128/0011", "25a/128/001"})
        EXPECT_FALSE(ParseScriptColour(bad, c)) << bad;
    EXPECT_EQ(ScriptInteger("  -12x"), -12);
    EXPECT_EQ(ScriptInteger("99999999999"), 2147483647);
    EXPECT_EQ(ScriptInteger("x"), 0);
}

TEST(TextItemsFileTest, LooksUpItemsByQuotedNumber) {
    CTextItemsFile f;
    ASSERT_TRUE(
        f.LoadFromText("<ZORVText><!--\r\n<TextItem=\"000\">a<br>b</TextItem>\r\n"
                       "<TextItem=\"001\"></TextItem>--></ZORVText>"));
    EXPECT_EQ(f.GetText("\"000\""), "a<br>b");
    EXPECT_EQ(f.GetText("\"001\""), "");
    EXPECT_EQ(f.GetText("\"002\""), " ");
    for (const char* bad : {"<ZORVText><!----></ZORVText>", "<ZORVText><!--<TextItem=\"000\">x--></ZORVText>",
                            "<ZORVText><!--<TextItem=\"000\"x</TextItem>", "</ZORVText><ZORVText><!--",
                            "<TextItem=\"000\">x</TextItem>", "<ZORVText><!--<TextItem=", ""}) {
        EXPECT_FALSE(f.LoadFromText(bad)) << bad;
        EXPECT_EQ(f.GetText("\"000\""), " ");
    }
}

TEST(UpdateConfigFileTest, StoresIntervalAndRedirectByVersion) {
    auto config = [](const std::string& version, const std::string& body) {
        return "<ZORVConfig><!--\r\n<UpdateData Version=" + version + ">\r\n" + body +
               "</UpdateData>\r\n--></ZORVConfig>\r\n";
    };
    MemoryProfileStore p;
    ASSERT_TRUE(CUpdateConfigFile::ParseText(
        config("500", "<Update TimeType=1>6</Update>\r\n<Redirect>http://h/s.html</Redirect>\r\n"), p));
    EXPECT_EQ(GetUpdateIntervalMinutes(p), 360);
    EXPECT_EQ(GetRedirectValue(p), "http://h/s.html");

    ASSERT_TRUE(CUpdateConfigFile::ParseText(config("400", "<Update TimeType=2>2</Update>"), p));
    EXPECT_EQ(GetUpdateIntervalMinutes(p), 2880);
    EXPECT_EQ(GetRedirectValue(p), "http://h/s.html");

    ASSERT_TRUE(CUpdateConfigFile::ParseText(config("600", "<Update TimeType=3>5</Update>"), p));
    EXPECT_EQ(GetUpdateIntervalMinutes(p), 0);
    EXPECT_EQ(GetRedirectValue(p), "");

    MemoryProfileStore untouched;
    for (const std::string& bad :
         {config("500", "<Update TimeType=1>6</Update>"), config("500", "<Redirect>x</Redirect>"),
          config("500", "<Update TimeType=1>6</Update><Redirect>x"), std::string("<ZORVConfig><UpdateData"),
          std::string("<UpdateData Version=500></UpdateData>"),
          config("400", "<Update TimeType=1 6</Update>"),
          std::string("<ZORVConfig><UpdateData Version=500</UpdateData></ZORVConfig>")}) {
        EXPECT_FALSE(CUpdateConfigFile::ParseText(bad, untouched)) << bad;
    }
    EXPECT_TRUE(untouched.ints.empty());
    EXPECT_TRUE(untouched.strings.empty());
    EXPECT_FALSE(CUpdateConfigFile("/nonexistent/config.html").Parse(untouched));
}

}  // namespace
}  // namespace skenvara
