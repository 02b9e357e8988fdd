// Build-time generator: reads strings/<table>.tsv files ("id<TAB>name<TAB>text", C escapes in the text, '#'
// comments) and writes one C++ source with a sorted array per table, and a header with a named constant per
// id, a namespace per table. A malformed line, a bad escape, a missing or badly formed name, or a duplicate
// id or name fails the build, so that a typo never reaches the programs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
    bool comment = false;
    std::string text;  // the comment without its '#', or the entry's text
    long id = 0;
    std::string name;
};

struct Table {
    std::string name;
    std::vector<Line> lines;  // in file order, comments included
};

bool EscapesValid(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') return false;  // quotes must be written \"
        if (text[i] != '\\') continue;
        if (++i >= text.size()) return false;
        if (std::string("nrt\\\"").find(text[i]) == std::string::npos) return false;
    }
    return true;
}

bool NameValid(const std::string& name) {
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string TableName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.substr(0, name.find('.'));
}

// False (after saying why on stderr) when the file cannot be read or any line is wrong.
bool ReadTable(const std::string& path, Table& table) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    table.name = TableName(path);
    bool identifier = !table.name.empty() && table.name[0] >= 'a' && table.name[0] <= 'z';
    for (char c : table.name)
        identifier = identifier && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!identifier) {
        std::cerr << path << ": a table's file name is [a-z][a-z0-9_]*.tsv\n";
        return false;
    }
    std::set<long> ids;
    std::set<std::string> names;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (line[0] == '#') {
            table.lines.push_back({true, line.substr(1), 0, {}});
            continue;
        }
        size_t tab = line.find('\t');
        size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        char* end = nullptr;
        long id = std::strtol(line.c_str(), &end, 10);
        if (second == std::string::npos || tab == 0 || end != line.c_str() + tab || id <= 0 || id > 65535) {
            std::cerr << where << "expected id<TAB>name<TAB>text\n";
            return false;
        }
        std::string name = line.substr(tab + 1, second - tab - 1);
        std::string text = line.substr(second + 1);
        if (!NameValid(name)) {
            std::cerr << where << "bad name \"" << name << "\": a name is [A-Z][A-Za-z0-9]*\n";
            return false;
        }
        if (!EscapesValid(text)) {
            std::cerr << where << "bad escape or bare quote\n";
            return false;
        }
        if (!ids.insert(id).second) {
            std::cerr << where << "duplicate id " << id << "\n";
            return false;
        }
        if (!names.insert(name).second) {
            std::cerr << where << "duplicate name " << name << "\n";
            return false;
        }
        table.lines.push_back({false, text, id, name});
    }
    return true;
}

std::string DataSource(const std::vector<Table>& tables) {
    std::ostringstream out;
    out << "// Generated from resources/strings/*.tsv; do not edit.\n"
        << "#include \"platform/string_table.h\"\n\nnamespace skenvara::strings_data {\n";
    for (const Table& table : tables) {
        std::map<long, const std::string*> sorted;
        for (const Line& line : table.lines)
            if (!line.comment) sorted.emplace(line.id, &line.text);
        out << "\nextern const StringEntry " << table.name << "[];\nconst StringEntry " << table.name
            << "[] = {\n";
        for (const auto& [id, text] : sorted) out << "    {" << id << ", \"" << *text << "\"},\n";
        if (sorted.empty()) out << "    {0, \"\"},\n";
        out << "};\nextern const int " << table.name << "_count;\nconst int " << table.name
            << "_count = " << sorted.size() << ";\n";
    }
    out << "\n}  // namespace skenvara::strings_data\n";
    return out.str();
}

// Only ids and names (and the tables' comments) go into the header: editing a text rebuilds the data source
// alone, not every file that names a string.
std::string IdsHeader(const std::vector<Table>& tables) {
    std::ostringstream out;
    out << "// Generated from resources/strings/*.tsv; do not edit.\n"
        << "// The string ids by name, a namespace per table: an id may hold different texts in two tables.\n"
        << "#pragma once\n\nnamespace skenvara::strings {\n";
    for (const Table& table : tables) {
        out << "\n// resources/strings/" << table.name << ".tsv\nnamespace " << table.name << " {\n";
        for (const Line& line : table.lines) {
            if (line.comment) {
                // A trailing backslash would carry the comment on into the next line.
                std::string text = line.text;
                while (!text.empty() && (text.back() == '\\' || text.back() == ' ')) text.pop_back();
                out << "//" << text << "\n";
            } else {
                out << "inline constexpr int k" << line.name << " = " << line.id << ";\n";
            }
        }
        out << "}  // namespace " << table.name << "\n";
    }
    out << "\n}  // namespace skenvara::strings\n";
    return out.str();
}

// Writes `text` to `path` through a temporary file; an unchanged file keeps its time stamp, so that Ninja
// (restat) compiles nothing again for it.
bool WriteIfChanged(const std::string& path, const std::string& text) {
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::ostringstream current;
            current << old.rdbuf();
            if (current.str() == text) return true;
        }
    }
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary);
        file << text;
        if (!file) {
            std::cerr << tmp << ": cannot be written\n";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::cerr << path << ": cannot be written\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: make_string_table OUT.cpp OUT.h TABLE.tsv...\n";
        return 2;
    }
    std::vector<Table> tables(static_cast<size_t>(argc - 3));
    std::set<std::string> names;
    for (int a = 3; a < argc; ++a) {
        Table& table = tables[static_cast<size_t>(a - 3)];
        if (!ReadTable(argv[a], table)) return 1;
        if (!names.insert(table.name).second) {
            std::cerr << argv[a] << ": a second table named " << table.name << "\n";
            return 1;
        }
    }
    return WriteIfChanged(argv[1], DataSource(tables)) && WriteIfChanged(argv[2], IdsHeader(tables)) ? 0 : 1;
}
