// Build-time generator: reads strings/<table>.tsv files ("id<TAB>text", C escapes in the text, '#'
// comments) and writes one C++ source with a sorted array per table. A malformed line, a bad escape or a
// duplicate id fails the build, so that a typo never reaches the programs.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

bool check_escapes(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') return false;  // quotes must be written \"
        if (text[i] != '\\') continue;
        if (++i >= text.size()) return false;
        if (std::string("nrt\\\"").find(text[i]) == std::string::npos) return false;
    }
    return true;
}

std::string table_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.substr(0, name.find('.'));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: make_string_table OUT.cpp TABLE.tsv...\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Generated from resources/strings/*.tsv; do not edit.\n"
        << "#include \"platform/string_table.h\"\n\nnamespace skenvara::strings_data {\n";
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::cerr << argv[a] << ": cannot be read\n";
            return 1;
        }
        std::map<long, std::string> entries;
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            size_t tab = line.find('\t');
            char* end = nullptr;
            long id = std::strtol(line.c_str(), &end, 10);
            if (tab == std::string::npos || tab == 0 || end != line.c_str() + tab || id <= 0 || id > 65535) {
                std::cerr << argv[a] << ":" << number << ": expected id<TAB>text\n";
                return 1;
            }
            std::string text = line.substr(tab + 1);
            if (!check_escapes(text)) {
                std::cerr << argv[a] << ":" << number << ": bad escape or bare quote\n";
                return 1;
            }
            if (!entries.emplace(id, text).second) {
                std::cerr << argv[a] << ":" << number << ": duplicate id " << id << "\n";
                return 1;
            }
        }
        std::string name = table_name(argv[a]);
        out << "\nextern const StringEntry " << name << "[];\nconst StringEntry " << name << "[] = {\n";
        for (const auto& [id, text] : entries) out << "    {" << id << ", \"" << text << "\"},\n";
        if (entries.empty()) out << "    {0, \"\"},\n";
        out << "};\nextern const int " << name << "_count;\nconst int " << name << "_count = " << entries.size()
            << ";\n";
    }
    out << "\n}  // namespace skenvara::strings_data\n";
    std::string path = argv[1];
    std::string tmp = path + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary);
        file << out.str();
        if (!file) return 1;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : 1;
}
