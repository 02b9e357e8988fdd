#include "make/install/xscreensaver_file.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace skenvara {

namespace {

// The daemon's file is a few kilobytes; a bound keeps a stray huge file from being edited.
constexpr size_t kMaxFileSize = size_t(1) << 20;
constexpr const char* kIndent = "\t\t\t\t";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// A character that the shell takes as it stands anywhere in a word (bytes of UTF-8 text included).
bool IsShellWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-./+,:@%").find(c) != std::string_view::npos;
}

// One logical line: physical lines joined at backslash-newline, then its escapes decoded. Each decoded
// character remembers the raw bytes it came from, so that edits land on the file's own bytes.
struct Line {
    size_t begin = 0;  // raw start
    size_t end = 0;    // raw end, before the line end
    size_t next = 0;   // raw start of the next line
    std::string text;  // decoded
    std::vector<size_t> raw_begin, raw_end;
    std::string key;  // lower case; "" for comments and blank lines
    size_t colon = 0;

    size_t after_colon() const { return raw_end[colon]; }
};

// One entry of the `programs:` list: the raw bytes between two "\n" escapes.
struct Part {
    size_t raw_begin = 0, raw_end = 0;
    size_t text_begin = 0, text_end = 0;  // decoded range in the line
    std::optional<size_t> escape_before;  // raw start of the "\n" that ends the previous entry
    std::optional<size_t> escape_after;   // raw end of the "\n" that ends this one
    bool blank = true;
    bool disabled = false;
    size_t dash_begin = 0, dash_end = 0;
    std::string command;
};

struct Edit {
    size_t pos, length;
    std::string with;
};

// Applies edits from the back, so that positions stay valid; at one position the edit listed later goes
// in first and so ends up behind the others.
void ApplyEdits(std::string& text, std::vector<Edit> edits) {
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.pos > b.pos; });
    for (size_t i = 0; i < edits.size();) {
        size_t j = i;
        while (j < edits.size() && edits[j].pos == edits[i].pos) ++j;
        for (size_t k = j; k-- > i;) text.replace(edits[k].pos, edits[k].length, edits[k].with);
        i = j;
    }
}

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Reads the file as the daemon does and refuses what it would call unparsable: a line without a colon,
// besides blank lines and comments ("#", "!", ";"). A NUL byte, a lone backslash at a line's end and a
// file that stops inside a continued line are refused too, since no edit of them can be trusted.
bool ParseLines(const std::string& raw, std::vector<Line>* lines, std::string* error) {
    if (raw.size() > kMaxFileSize) return Fail(error, "the file is larger than 1 MiB");
    if (raw.find('\0') != std::string::npos) return Fail(error, "the file holds a NUL byte");
    lines->clear();
    size_t pos = 0;
    int number = 0;
    while (pos < raw.size()) {
        Line line;
        line.begin = pos;
        ++number;
        // The joined characters and their raw positions; a line continues while the joined text ends in
        // a backslash before the line end and is more than that backslash.
        std::vector<std::pair<char, size_t>> joined;
        while (true) {
            const size_t nl = raw.find('\n', pos);
            const size_t stop = nl == std::string::npos ? raw.size() : nl;
            for (size_t i = pos; i < stop; ++i) joined.emplace_back(raw[i], i);
            if (nl == std::string::npos) {
                line.end = line.next = raw.size();
                break;
            }
            if (joined.size() + 1 > 2 && joined.back().first == '\\') {
                joined.pop_back();
                pos = nl + 1;
                ++number;
                if (pos >= raw.size())
                    return Fail(error,
                                "line " + std::to_string(number) + ": the file ends inside a continued line");
                continue;
            }
            line.end = nl;
            line.next = nl + 1;
            break;
        }
        pos = line.next;
        for (size_t i = 0; i < joined.size(); ++i) {
            const size_t begin = joined[i].second;
            char c = joined[i].first;
            if (c == '\\') {
                if (i + 1 == joined.size())
                    return Fail(error, "line " + std::to_string(number) + " ends in a lone backslash");
                const char e = joined[++i].first;
                c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            }
            line.text.push_back(c);
            line.raw_begin.push_back(begin);
            line.raw_end.push_back(joined[i].second + 1);
        }
        size_t first = 0;
        while (first < line.text.size() && IsSpace(line.text[first])) ++first;
        if (first < line.text.size() && std::string_view("#!;").find(line.text[first]) == std::string::npos) {
            const size_t colon = line.text.find(':', first);
            if (colon == std::string::npos)
                return Fail(error, "line " + std::to_string(number) + " is not of the form \"name: value\"");
            line.colon = colon;
            line.key = line.text.substr(first, colon - first);
            for (char& ch : line.key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        lines->push_back(std::move(line));
    }
    return true;
}

// The one line of `key`; an entry given twice is refused, since the daemon keeps the last and an edit of
// either would mislead.
bool FindKey(const std::vector<Line>& lines, const char* key, const Line** out, std::string* error) {
    *out = nullptr;
    for (const Line& line : lines) {
        if (line.key != key) continue;
        if (*out) return Fail(error, std::string("the entry \"") + key + ":\" appears twice");
        *out = &line;
    }
    return true;
}

// The value without the blanks around it, and its raw range.
std::string Value(const Line& line, size_t* raw_begin = nullptr, size_t* raw_end = nullptr) {
    size_t b = line.colon + 1, e = line.text.size();
    while (b < e && IsSpace(line.text[b])) ++b;
    while (e > b && IsSpace(line.text[e - 1])) --e;
    if (raw_begin) *raw_begin = b < e ? line.raw_begin[b] : line.end;
    if (raw_end) *raw_end = b < e ? line.raw_end[e - 1] : line.end;
    return line.text.substr(b, e - b);
}

std::optional<int> IntValue(const std::string& text) {
    int v = 0;
    const char* b = text.data();
    if (!text.empty() && text[0] == '+') ++b;
    const auto r = std::from_chars(b, text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || b == text.data() + text.size())
        return std::nullopt;
    return v;
}

// Reads one list entry as the daemon does: blanks, an optional "-", an optional "visual:", an optional
// "name" in double quotes, then the command.
void ReadEntry(const Line& line, Part& part) {
    const std::string& t = line.text;
    size_t i = part.text_begin;
    const size_t e = part.text_end;
    while (i < e && IsSpace(t[i])) ++i;
    if (i == e) return;
    part.blank = false;
    if (t[i] == '-') {
        part.disabled = true;
        part.dash_begin = line.raw_begin[i];
        part.dash_end = line.raw_end[i];
        ++i;
        while (i < e && IsSpace(t[i])) ++i;
    }
    const size_t s = i;
    while (i < e && t[i] != ':' && t[i] != '"' && !IsSpace(t[i])) ++i;
    if (i < e && t[i] == ':') {
        ++i;
        while (i < e && IsSpace(t[i])) ++i;
    } else {
        i = s;
    }
    if (i < e && t[i] == '"') {
        ++i;
        while (i < e && t[i] != '"') ++i;
        if (i < e) ++i;
        while (i < e && IsSpace(t[i])) ++i;
    }
    size_t end = e;
    while (end > i && IsSpace(t[end - 1])) --end;
    part.command = t.substr(i, end - i);
}

std::vector<Part> Parts(const Line& line) {
    std::vector<Part> parts;
    Part current;
    current.raw_begin = line.after_colon();
    current.text_begin = line.colon + 1;
    for (size_t i = line.colon + 1; i < line.text.size(); ++i) {
        if (line.text[i] != '\n') continue;
        current.raw_end = line.raw_begin[i];
        current.text_end = i;
        current.escape_after = line.raw_end[i];
        parts.push_back(current);
        current = Part();
        current.raw_begin = line.raw_end[i];
        current.text_begin = i + 1;
        current.escape_before = line.raw_begin[i];
    }
    current.raw_end = line.end;
    current.text_end = line.text.size();
    parts.push_back(current);
    for (Part& part : parts) ReadEntry(line, part);
    return parts;
}

// A backslash is the file's escape character, so one in a name or path is written doubled.
std::string EscapeForFile(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        if (text[i] == 'n')
            out += '\n';
        else if (text[i] == '\\')
            out += '\\';
        else
            return std::nullopt;
    }
    return out;
}

// The program that a command starts: its first word as the shell reads it (quotes and backslashes taken
// away), or nullopt when an open quote leaves it unfinished.
std::optional<std::string> CommandProgram(const std::string& command) {
    std::string word;
    size_t i = 0;
    while (i < command.size() && IsSpace(command[i])) ++i;
    for (; i < command.size(); ++i) {
        const char c = command[i];
        if (IsSpace(c) || std::string_view(";&|<>()").find(c) != std::string_view::npos) break;
        if (c == '\\') {
            if (++i == command.size()) return std::nullopt;
            word += command[i];
        } else if (c == '\'') {
            const size_t close = command.find('\'', i + 1);
            if (close == std::string::npos) return std::nullopt;
            word.append(command, i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == command.size()) return std::nullopt;
                if (command[i] == '"') break;
                if (command[i] == '\\' && i + 1 < command.size() &&
                    std::string_view("$`\"\\").find(command[i + 1]) != std::string_view::npos)
                    ++i;
                word += command[i];
            }
        } else {
            word += c;
        }
    }
    return word;
}

// The first entry that starts the program at `path`, however its command is written (quoted or not,
// "-root" or "--root", with other options), and its index in the list.
std::optional<std::pair<size_t, int>> FindProgram(const std::vector<Part>& parts, const std::string& path) {
    int index = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].blank) continue;
        if (CommandProgram(parts[i].command) == path) return std::make_pair(i, index);
        ++index;
    }
    return std::nullopt;
}

bool AllBlank(const std::vector<Part>& parts) {
    return std::all_of(parts.begin(), parts.end(), [](const Part& p) { return p.blank; });
}

}  // namespace

std::string EncodeXscreensaverUndo(const XscreensaverUndo& undo) {
    std::string out;
    out += "file_created=" + std::to_string(undo.file_created) + "\n";
    out += "newline_added=" + std::to_string(undo.newline_added) + "\n";
    out += "programs_created=" + std::to_string(undo.programs_created) + "\n";
    out += "line_added=" + std::to_string(undo.line_added) + "\n";
    if (undo.mode) out += "mode=" + Escape(*undo.mode) + "\n";
    if (undo.selected) out += "selected=" + Escape(*undo.selected) + "\n";
    return out;
}

std::optional<XscreensaverUndo> DecodeXscreensaverUndo(const std::string& text) {
    XscreensaverUndo undo;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        const std::string_view line(text.data() + pos, nl - pos);
        pos = nl + 1;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, eq);
        const auto value = Unescape(line.substr(eq + 1));
        if (!value) return std::nullopt;
        bool* flag = key == "file_created"       ? &undo.file_created
                     : key == "newline_added"    ? &undo.newline_added
                     : key == "programs_created" ? &undo.programs_created
                     : key == "line_added"       ? &undo.line_added
                                                 : nullptr;
        if (flag) {
            if (*value != "0" && *value != "1") return std::nullopt;
            *flag = *value == "1";
        } else if (key == "mode") {
            undo.mode = *value;
        } else if (key == "selected") {
            undo.selected = *value;
        } else {
            return std::nullopt;
        }
    }
    return undo;
}

std::optional<std::string> XscreensaverCommand(const std::string& path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    if (std::any_of(path.begin(), path.end(), IsControl)) return std::nullopt;
    // Written as the daemon's own entries are: the settings program takes everything up to the first blank
    // as the program and shows a quoted path as one that is not installed.
    return ShellWord(path) + " -root";
}

std::string ShellWord(const std::string& text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), IsShellWordChar)) return text;
    // Inside single quotes only a quote itself needs care.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
    return out + "'";
}

std::optional<XscreensaverList> ReadXscreensaverList(const std::string& text) {
    std::vector<Line> lines;
    const Line *mode = nullptr, *selected = nullptr, *programs = nullptr;
    if (!ParseLines(text, &lines, nullptr) || !FindKey(lines, "mode", &mode, nullptr) ||
        !FindKey(lines, "selected", &selected, nullptr) || !FindKey(lines, "programs", &programs, nullptr))
        return std::nullopt;
    XscreensaverList list;
    if (programs) {
        for (const Part& part : Parts(*programs))
            if (!part.blank) list.programs.push_back(part.command);
    }
    if (selected) list.selected = IntValue(Value(*selected));
    if (mode) {
        list.mode = Value(*mode);
        for (char& c : list.mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return list;
}

bool AddXscreensaverProgram(std::string& text, bool file_exists, const std::string& name,
                            const std::string& path, XscreensaverUndo* undo, int* index, std::string* error) {
    const auto command = XscreensaverCommand(path);
    if (!command) return Fail(error, "the screen saver's path cannot be written to ~/.xscreensaver");
    if (name.empty() || name.find('"') != std::string::npos ||
        std::any_of(name.begin(), name.end(), IsControl))
        return Fail(error, "the screen saver's name cannot be written to ~/.xscreensaver");
    std::vector<Line> lines;
    const Line *mode = nullptr, *selected = nullptr, *programs = nullptr;
    if (!ParseLines(text, &lines, error) || !FindKey(lines, "mode", &mode, error) ||
        !FindKey(lines, "selected", &selected, error) || !FindKey(lines, "programs", &programs, error))
        return false;

    XscreensaverUndo u;
    u.file_created = !file_exists;
    std::vector<Edit> edits;
    std::string appended;
    const std::string entry = "\"" + EscapeForFile(name) + "\" " + EscapeForFile(*command);
    // The first entry of a list holds its own "\n", the others the one before them: removing an entry
    // with the separator on that side takes out exactly the bytes added here.
    const std::string first_entry = std::string("\\\n") + kIndent + entry + "\\n";
    int k = 0;
    if (programs) {
        const std::vector<Part> parts = Parts(*programs);
        if (const auto found = FindProgram(parts, path)) {
            const Part& part = parts[found->first];
            k = found->second;
            u.line_added = false;
            if (part.disabled) edits.push_back({part.dash_begin, part.dash_end - part.dash_begin, ""});
        } else if (AllBlank(parts)) {
            edits.push_back({programs->after_colon(), 0, first_entry});
        } else {
            const auto last =
                std::find_if(parts.rbegin(), parts.rend(), [](const Part& p) { return !p.blank; });
            k = static_cast<int>(
                std::count_if(parts.begin(), parts.end(), [](const Part& p) { return !p.blank; }));
            edits.push_back({last->raw_end, 0, std::string("\\n\\\n") + kIndent + entry});
        }
    } else {
        u.programs_created = true;
    }
    if (mode) {
        u.mode = text.substr(mode->after_colon(), mode->end - mode->after_colon());
        edits.push_back({mode->after_colon(), mode->end - mode->after_colon(), "\t\tone"});
    } else {
        appended += "mode:\t\tone\n";
    }
    if (selected) {
        u.selected = text.substr(selected->after_colon(), selected->end - selected->after_colon());
        edits.push_back(
            {selected->after_colon(), selected->end - selected->after_colon(), "\t" + std::to_string(k)});
    } else {
        appended += "selected:\t" + std::to_string(k) + "\n";
    }
    if (u.programs_created) appended += "programs:" + first_entry + "\n";
    if (!appended.empty() && !text.empty() && text.back() != '\n') {
        // A line end after a backslash would join the next line to it.
        if (text.back() == '\\') return Fail(error, "the last line ends in a backslash without a line end");
        appended.insert(0, "\n");
        u.newline_added = true;
    }
    edits.push_back({text.size(), 0, appended});
    ApplyEdits(text, std::move(edits));
    if (undo) *undo = u;
    if (index) *index = k;
    return true;
}

bool RemoveXscreensaverProgram(std::string& text, const std::string& path, const XscreensaverUndo* undo,
                               bool* found, std::string* error) {
    if (found) *found = false;
    const auto command = XscreensaverCommand(path);
    if (!command) return Fail(error, "the screen saver's path cannot be written to ~/.xscreensaver");
    std::string work = text;
    std::vector<Line> lines;
    const Line *mode = nullptr, *selected = nullptr, *programs = nullptr;
    auto parse = [&] {
        return ParseLines(work, &lines, error) && FindKey(lines, "mode", &mode, error) &&
               FindKey(lines, "selected", &selected, error) && FindKey(lines, "programs", &programs, error);
    };
    bool restored = false, any = false;
    // One entry at a time, reading the file again after each, so that neighbouring entries of ours never
    // claim the same separator.
    while (true) {
        if (!parse()) return false;
        if (!programs) break;
        const std::vector<Part> parts = Parts(*programs);
        const auto hit = FindProgram(parts, path);
        if (!hit) break;
        any = true;
        const Part& part = parts[hit->first];
        const int k = hit->second;
        std::vector<Edit> edits;
        if (part.escape_before)
            edits.push_back({*part.escape_before, part.raw_end - *part.escape_before, ""});
        else if (part.escape_after)
            edits.push_back({part.raw_begin, *part.escape_after - part.raw_begin, ""});
        else
            edits.push_back({part.raw_begin, part.raw_end - part.raw_begin, ""});
        if (selected) {
            size_t vb = 0, ve = 0;
            const auto s = IntValue(Value(*selected, &vb, &ve));
            if (s && *s == k && !restored) {
                restored = true;
                if (undo && undo->selected) {
                    std::string previous = *undo->selected;
                    // The entry was in the list before: what lay behind it moves up now that it goes.
                    std::string trimmed = previous;
                    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
                    const auto p = IntValue(trimmed.substr(0, trimmed.find_last_not_of(" \t") + 1));
                    if (!undo->line_added && p && *p > k) previous = "\t" + std::to_string(*p - 1);
                    edits.push_back(
                        {selected->after_colon(), selected->end - selected->after_colon(), previous});
                } else {
                    edits.push_back({selected->begin, selected->next - selected->begin, ""});
                }
            } else if (s && *s > k) {
                edits.push_back({vb, ve - vb, std::to_string(*s - 1)});
            }
        }
        ApplyEdits(work, std::move(edits));
    }
    if (restored && mode) {
        std::string value = Value(*mode);
        for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (value == "one") {
            if (undo && undo->mode)
                ApplyEdits(work, {{mode->after_colon(), mode->end - mode->after_colon(), *undo->mode}});
            else
                ApplyEdits(work, {{mode->begin, mode->next - mode->begin, ""}});
            if (!parse()) return false;
        }
    }
    if (any && undo && undo->programs_created && programs && AllBlank(Parts(*programs)))
        ApplyEdits(work, {{programs->begin, programs->next - programs->begin, ""}});
    if (any && undo && undo->newline_added && !work.empty() && work.back() == '\n' &&
        (work.size() < 2 || work[work.size() - 2] != '\\'))
        work.pop_back();
    if (found) *found = any;
    text = std::move(work);
    return true;
}

}  // namespace skenvara
