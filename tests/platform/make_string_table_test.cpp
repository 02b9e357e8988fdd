// The build-time string table generator, run as the build runs it: every broken table stops the build with a
// message that points at the line, and leaves nothing that a later build step could pick up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class MakeStringTableTest : public ::testing::Test {
protected:
    // Writes the tables (file name, content), runs the generator on them; its exit status and what it said.
    std::pair<int, std::string> Run(std::initializer_list<std::pair<const char*, std::string>> tables) {
        std::string command =
            std::string("'") + SKENVARA_MAKE_STRING_TABLE + "' '" + data_path() + "' '" + header_path() + "'";
        for (const auto& [name, content] : tables) {
            std::ofstream(dir_ / name, std::ios::binary) << content;
            command += " '" + (dir_ / name).string() + "'";
        }
        std::string output;
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) return {-1, "popen failed"};
        char buf[256];
        while (size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    std::string data_path() const { return (dir_ / "data.cpp").string(); }
    std::string header_path() const { return (dir_ / "include/resources/string_ids.h").string(); }
    static std::string Read(const std::string& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }

    skenvara::test::ScratchDir scratch_{"string-table"};
    fs::path dir_{scratch_.path()};
};

TEST_F(MakeStringTableTest, BrokenTableStopsTheBuildAndWritesNothing) {
    const std::string good = "# greetings\n7\tGreeting\tHello\n";
    const struct {
        std::string table;
        std::string message;
    } cases[] = {
        {"7\tHello\n", "two.tsv:1: expected id<TAB>name<TAB>text"},  // a line of the old two-column form
        {"# c\n7\t\tHello\n", "two.tsv:2: bad name \"\""},
        {"7\tgreeting\tHello\n", "bad name \"greeting\""},
        {"7\t9Lives\tHello\n", "bad name \"9Lives\""},
        {"7\tGood_Day\tHello\n", "bad name \"Good_Day\""},
        {"7\tGood Day\tHello\n", "bad name \"Good Day\""},
        {"7\tGreeting\tHello\n8\tGreeting\tHi\n", "two.tsv:2: duplicate name Greeting"},
        {"7\tGreeting\tHello\n7\tWelcome\tHi\n", "two.tsv:2: duplicate id 7"},
        {"x7\tGreeting\tHello\n", "expected id<TAB>name<TAB>text"},
        {"7\tGreeting\tsay \"hi\"\n", "bad escape or bare quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The broken table comes second, after a good one, so a generator that wrote as it went would show.
        const auto [status, output] = Run({{"one.tsv", good}, {"two.tsv", c.table}});
        EXPECT_NE(status, 0);
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(header_path()));
        EXPECT_FALSE(fs::exists(data_path()));
        fs::remove(header_path());
        fs::remove(data_path());
    }
}

TEST_F(MakeStringTableTest, HeaderNamesEachTablesIdsAndOnlyChangesWithThem) {
    // The same name in two tables is two names: the table is part of it.
    const auto [status, output] = Run({{"alpha.tsv", "# greetings\n7\tGreeting\tHello\n3\tFarewell\tBye\n"},
                                       {"beta.tsv", "9\tGreeting\tHi \\\"there\\\"\n"}});
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(
        Read(header_path()),
        "// Generated from resources/strings/*.tsv; do not edit.\n"
        "// The string ids by name, a namespace per table: an id may hold different texts in two tables.\n"
        "#pragma once\n\nnamespace skenvara::strings {\n\n"
        "// resources/strings/alpha.tsv\nnamespace alpha {\n// greetings\n"
        "inline constexpr int kGreeting = 7;\ninline constexpr int kFarewell = 3;\n}  // namespace alpha\n\n"
        "// resources/strings/beta.tsv\nnamespace beta {\ninline constexpr int kGreeting = 9;\n"
        "}  // namespace beta\n\n}  // namespace skenvara::strings\n");
    const std::string data = Read(data_path());
    EXPECT_NE(data.find("{3, \"Bye\"},\n    {7, \"Hello\"},"), std::string::npos) << data;  // sorted by id
    EXPECT_NE(data.find("{9, \"Hi \\\"there\\\"\"},"), std::string::npos) << data;

    // A new text leaves the header as it was, time stamp and all, so that no file that names a string
    // compiles again; a new name changes it.
    fs::last_write_time(header_path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const fs::file_time_type old_time = fs::last_write_time(header_path());
    ASSERT_EQ(Run({{"alpha.tsv", "# greetings\n7\tGreeting\tHello!\n3\tFarewell\tBye\n"},
                   {"beta.tsv", "9\tGreeting\tHi\n"}})
                  .first,
              0);
    EXPECT_EQ(fs::last_write_time(header_path()), old_time);
    EXPECT_NE(Read(data_path()).find("\"Hello!\""), std::string::npos);
    ASSERT_EQ(Run({{"alpha.tsv", "7\tWelcome\tHello!\n"}, {"beta.tsv", "9\tGreeting\tHi\n"}}).first, 0);
    EXPECT_NE(Read(header_path()).find("inline constexpr int kWelcome = 7;"), std::string::npos);
}

}  // namespace
