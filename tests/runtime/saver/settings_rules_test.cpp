// The settings dialog's rules: what OK writes, the port check and the next-update line.
#include "runtime/saver/settings_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace skenvara {
namespace {

using Ints = std::map<std::pair<std::string, std::string>, int>;

Ints ExitValues(const MemoryProfileStore& p) {
    Ints out;
    for (const auto& [key, v] : p.ints)
        if (key.second == "Standard" || key.second == "MouseMove" || key.second == "ButtonDown" ||
            key.second == "DoubleClick" || key.second == "KeyDown" || key.second == "Escape")
            out[key] = v;
    return out;
}

Ints Exits(int standard, int move, int down, int dbl, int key, int esc) {
    return {{{"Settings", "Standard"}, standard}, {{"Settings", "MouseMove"}, move},
            {{"Settings", "ButtonDown"}, down},   {{"Settings", "DoubleClick"}, dbl},
            {{"Settings", "KeyDown"}, key},       {{"Settings", "Escape"}, esc}};
}

int Int(const MemoryProfileStore& p, const char* key) {
    auto it = p.ints.find({"Settings", key});
    return it == p.ints.end() ? -1 : it->second;
}

std::optional<std::string> Str(const MemoryProfileStore& p, const char* key) {
    auto it = p.strings.find({"Settings", key});
    return it == p.strings.end() ? std::nullopt : std::optional<std::string>(it->second);
}

TEST(SettingsRulesTest, ExitConditionsAsOkWritesThem) {
    struct Case {
        const char* why;
        bool standard;
        std::array<bool, 5> boxes;
        Ints expected;
    } cases[] = {
        {"Custom with no box becomes Standard and five zeros", false, {}, Exits(1, 0, 0, 0, 0, 0)},
        {"Standard clears boxes still checked",
         true,
         {true, false, true, false, true},
         Exits(1, 0, 0, 0, 0, 0)},
        {"Custom keeps each box", false, {false, true, false, false, true}, Exits(0, 0, 1, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        MemoryProfileStore p;
        SaverSettingsValues v;
        v.standard = c.standard;
        v.custom_exits = c.boxes;
        ASSERT_TRUE(WriteSaverSettings(v, p));
        EXPECT_EQ(ExitValues(p), c.expected) << c.why;
    }
}

TEST(SettingsRulesTest, ProxyAndAuthorisationKeepWhatTheyDoNotOwn) {
    MemoryProfileStore p;
    p.strings[{"Settings", "ProxyAddress"}] = "proxy.example";
    p.ints[{"Settings", "ProxyPort"}] = 3128;
    p.strings[{"Settings", "Username"}] = "alice";
    SaverSettingsValues v;
    // Manual to Autoconfigure: the edits show the browser's proxy, the profile keeps the manual one.
    v.proxy = ProxyChoice::Autoconfigure;
    v.proxy_address = "browser.example";
    v.proxy_port = 8080;
    v.use_auth = false;  // off: the user name stays as stored
    v.user_name = "mallory";
    ASSERT_TRUE(WriteSaverSettings(v, p));
    EXPECT_EQ(Int(p, "ProxyStatus"), 1);
    EXPECT_EQ(Str(p, "ProxyAddress"), "proxy.example");
    EXPECT_EQ(Int(p, "ProxyPort"), 3128);
    EXPECT_EQ(Int(p, "UseAuth"), 0);
    EXPECT_EQ(Str(p, "Username"), "alice");
    EXPECT_FALSE(Str(p, "Password"));  // never here: the caller keeps it

    v.proxy = ProxyChoice::Manual;
    v.use_auth = true;
    ASSERT_TRUE(WriteSaverSettings(v, p));
    EXPECT_EQ(Int(p, "ProxyStatus"), 2);
    EXPECT_EQ(Str(p, "ProxyAddress"), "browser.example");
    EXPECT_EQ(Int(p, "ProxyPort"), 8080);
    EXPECT_EQ(Str(p, "Username"), "mallory");
    EXPECT_FALSE(Str(p, "Password"));
}

TEST(SettingsRulesTest, OpeningValuesAndTheirDefaults) {
    MemoryProfileStore empty;
    const Credentials program{true, "block-user", "block-pw"};
    SaverSettingsValues expected;
    expected.use_auth = true;
    expected.user_name = "block-user";
    expected.password = "pw";
    EXPECT_EQ(ReadSaverSettings(empty, program, "pw"), expected);

    MemoryProfileStore p;
    p.ints[{"Settings", "Standard"}] = 0;
    p.ints[{"Settings", "KeyDown"}] = 1;
    p.ints[{"Settings", "ProxyStatus"}] = 2;
    p.strings[{"Settings", "ProxyAddress"}] = "h";
    p.ints[{"Settings", "ProxyPort"}] = 81;
    p.ints[{"Settings", "UseAuth"}] = 0;
    const SaverSettingsValues v = ReadSaverSettings(p, program, "");
    EXPECT_FALSE(v.standard);
    EXPECT_EQ(v.custom_exits, (std::array<bool, 5>{false, false, false, true, false}));
    EXPECT_EQ(v.proxy, ProxyChoice::Manual);
    EXPECT_EQ(v.proxy_address, "h");
    EXPECT_EQ(v.proxy_port, 81);
    EXPECT_FALSE(v.use_auth);
    // An unknown status opens as no proxy, without the stored address.
    p.ints[{"Settings", "ProxyStatus"}] = 7;
    EXPECT_EQ(ReadSaverSettings(p, program, "").proxy, ProxyChoice::None);
    EXPECT_EQ(ReadSaverSettings(p, program, "").proxy_address, "");
}

TEST(SettingsRulesTest, ProxyPortText) {
    const struct {
        const char* text;
        std::optional<int> port;
    } cases[] = {{"0", 0},
                 {"65535", 65535},
                 {"080", 80},
                 {"", std::nullopt},
                 {"65536", std::nullopt},
                 {"70000", std::nullopt},
                 {"000065535", std::nullopt},
                 {"-1", std::nullopt},
                 {"12a", std::nullopt},
                 {" 80", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseProxyPort(c.text), c.port) << '"' << c.text << '"';
}

TEST(SettingsRulesTest, NextUpdateLine) {
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const int64_t now = 1614834367;  // 2021-03-04 05:06:07 UTC
    const struct {
        const char* why;
        int64_t last;
        int interval;
        std::optional<std::string> text;
    } cases[] = {
        {"no update yet: now", 0, 60, "March 04, 2021 - 05:06"},
        {"in the future", now - 600, 60, "March 04, 2021 - 05:56"},
        {"past gives now", now - 7200, 60, "March 04, 2021 - 05:06"},
        {"days ahead, across a month", now, 40 * 1440, "April 13, 2021 - 05:06"},
        {"interval 0: hidden", now, 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NextUpdateText(now, c.last, c.interval), c.text) << c.why;
    if (old_tz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace skenvara
