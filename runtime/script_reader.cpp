/*
 * Reads a published script page in stages. ExtractBlock or ExtractBlockFromText keeps the text
 * between the tags in block_. SplitStatements cuts that block into statements_ and empties block_.
 * CollectObjects then walks the statements, tokenising each into tokens_ and filling the three
 * parallel object arrays. The calls must come in that order, because each stage sees only what the
 * one before it left, and GetToken reads the statement Tokenize saw last.
 */
#include "runtime/script_reader.h"

#include <climits>

#include "platform/file_io.h"

namespace skenvara {
namespace {

// The size limit handed to ReadFileBytes for a page, 64 MiB.
constexpr size_t kMaxPageSize = size_t(64) << 20;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimLeft(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return text.substr(i);
}

// The text between the statement's n-th and (n+1)-th "," (n from 1), or "" when there are too few.
std::string_view FieldBetweenCommas(std::string_view statement, int n) {
    // Example: for "IMAGE a, b.png, 120" and n = 1 the field is " b.png", taken untrimmed, so
    // callers trim it themselves.
    size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        pos = statement.find(',', pos);
        if (pos == std::string_view::npos) return {};
        ++pos;
    }
    const size_t end = statement.find(',', pos);
    return statement.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

// Everything from the first zero byte on is ignored, so a zero byte inside the block cuts the page
// there.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace

bool IsKnownScriptVersion(int version) {
    return version == 360 || version == 400 || version == 450 || version == 500;
}

int ScriptInteger(std::string_view text) {
    text = TrimLeft(text);
    size_t i = 0;
    bool negative = false;
    // A lone sign with no digits after it gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping to INT_MAX + 1 after each digit keeps the long long from overflowing and lets
        // "-2147483648" come out as INT_MIN exactly; " -12x" gives -12, and eleven nines give
        // INT_MAX.
        if (value > INT_MAX) value = INT_MAX + 1LL;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool ParseScriptColour(std::string_view text, ColorRef& colour) {
    // Only the digits at offsets 0-2, 4-6 and 8-10 are checked; the characters at offsets 3 and 7
    // may be anything.
    if (text.size() != 11) return false;
    int parts[3];
    for (int k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(k) * 4;
        if (!IsDigit(text[at]) || !IsDigit(text[at + 1]) || !IsDigit(text[at + 2])) return false;
        // Each part wraps modulo 256, so "300" gives 44 rather than failing.
        parts[k] = ((text[at] - '0') * 100 + (text[at + 1] - '0') * 10 + (text[at + 2] - '0')) % 256;
    }
    // Red is the low byte: "255/000/000" gives 255 and "000/000/001" gives 65536.
    colour = static_cast<ColorRef>(parts[0] + parts[1] * 256 + parts[2] * 65536);
    return true;
}

ScriptStatus CScriptReader::ExtractBlock(const std::string& page_path, const std::string& output_path) {
    ByteBuffer bytes;
    if (!ReadFileBytes(page_path, bytes, nullptr, kMaxPageSize)) return ScriptStatus::Unreadable;
    const ScriptStatus status =
        ExtractBlockFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Nothing is written after a failed extraction or when the output path is empty.
    if (status != ScriptStatus::Ok || output_path.empty()) return status;
    const auto* data = reinterpret_cast<const uint8_t*>(block_.data());
    // A failed write reports Unreadable, the same status as a failed read, while block_ still
    // holds the extracted text.
    if (!WriteFileAtomically(output_path, std::span<const uint8_t>(data, block_.size())))
        return ScriptStatus::Unreadable;
    return status;
}

ScriptStatus CScriptReader::ExtractBlockFromText(std::string_view page) {
    static constexpr std::string_view kOpen = "<ZORV><!--", kClose = "--></ZORV>";
    page = UpToZero(page);
    // Cleared first so that a page without its tags leaves no block from an earlier page.
    block_.clear();
    const size_t s = page.find(kOpen);
    if (s == std::string_view::npos) return ScriptStatus::MissingTags;
    // The closing tag is searched only after the opening one, so a close that comes first counts
    // as missing.
    const size_t e = page.find(kClose, s + kOpen.size());
    if (e == std::string_view::npos) return ScriptStatus::MissingTags;
    block_ = page.substr(s + kOpen.size(), e - (s + kOpen.size()));
    return ScriptStatus::Ok;
}

bool CScriptReader::SplitStatements() {
    statements_.clear();
    std::string_view rest = block_;
    // Line ends before the first statement are skipped like those after every ";".
    auto skip = [&rest] {
        size_t i = 0;
        while (i < rest.size() && (rest[i] == '\r' || rest[i] == '\n' || rest[i] == ';')) ++i;
        rest.remove_prefix(i);
    };
    skip();
    // Text after the last ";" has no terminator and is dropped: "A;\r\nB;C" gives "A" and "B".
    for (size_t semi; (semi = rest.find(';')) != std::string_view::npos;) {
        statements_.emplace_back(rest.substr(0, semi));
        rest.remove_prefix(semi + 1);
        skip();
    }
    block_.clear();
    return true;
}

int CScriptReader::Tokenize(std::string_view statement) {
    tokens_.clear();
    // Only the first blank separates the keyword, and the first field is not trimmed. Later fields
    // are trimmed on the left only and keep trailing blanks: "A b, c" gives "A", "b", "c" and
    // returns 3.
    const size_t blank = statement.find(' ');
    // A statement with no blank, even an empty one, is a single token, so tokens_[0] always exists
    // for CollectObjects.
    if (blank == std::string_view::npos) {
        tokens_.emplace_back(statement);
        return 1;
    }
    tokens_.emplace_back(statement.substr(0, blank));
    std::string_view rest = statement.substr(blank + 1);
    for (size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
        tokens_.emplace_back(rest.substr(0, comma));
        rest = TrimLeft(rest.substr(comma + 1));
    }
    tokens_.emplace_back(rest);
    return static_cast<int>(tokens_.size());
}

std::string CScriptReader::GetToken(int index) const {
    if (index < 0 || index >= static_cast<int>(tokens_.size())) return {};
    return tokens_[static_cast<size_t>(index)];
}

void CScriptReader::AddObject(std::string name, int32_t size, std::string url) {
    object_names.push_back(std::move(name));
    object_sizes.push_back(size);
    object_urls.push_back(std::move(url));
}

ScriptStatus CScriptReader::CollectObjects() {
    // The arrays and version are reset first; a later failure keeps the objects added before it.
    object_names.clear();
    object_sizes.clear();
    object_urls.clear();
    text_objects = 0;
    version_ = 0;
    // An empty page has no VERSION statement and fails as a bad version.
    if (statements_.empty()) return ScriptStatus::BadVersion;
    // The check runs on the unescaped name and refuses an empty name, ".", "..", and any slash,
    // backslash or zero byte; the name that gets stored stays escaped.
    auto plain_name = [](std::string_view escaped) {
        std::string name;
        if (!UnescapeScriptText(escaped, name)) return false;
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
    };
    for (size_t k = 0; k < statements_.size(); ++k) {
        const std::string_view statement = statements_[k];
        Tokenize(statement);
        const std::string& keyword = tokens_[0];
        if (k == 0) {
            if (keyword != "VERSION") return ScriptStatus::BadVersion;
            version_ = ScriptInteger(GetToken(1));
            if (!IsKnownScriptVersion(version_)) return ScriptStatus::BadVersion;
            continue;
        }
        // A second VERSION anywhere later refuses the whole page; statements with other keywords
        // are skipped.
        if (keyword == "VERSION") return ScriptStatus::BadVersion;
        if (keyword == "SHOWHTML") {
            // SHOWHTML is an object only when its token 8 is "ON"; its entry gets size -110 and no
            // URL.
            if (GetToken(8) != "ON") continue;
            if (!plain_name(GetToken(9))) return ScriptStatus::BadObject;
            AddObject(GetToken(9), -110, "");
        } else if (keyword == "IMAGE" || keyword == "MEDIA") {
            // The name is the field after the first comma, the same text as token 2 trimmed, and
            // the size is the field after the second comma.
            const std::string name(TrimLeft(FieldBetweenCommas(statement, 1)));
            if (!plain_name(name)) return ScriptStatus::BadObject;
            const int32_t size = ScriptInteger(FieldBetweenCommas(statement, 2));
            std::string url;
            // The URL is token 4 for MEDIA; for IMAGE it is token 9 in version 500 and token 5
            // otherwise.
            if (keyword == "MEDIA")
                url = GetToken(4);
            else
                url = GetToken(version_ == 500 ? 9 : 5);
            AddObject(name, size, UnescapeScriptUrl(url));
        } else if (keyword == "TEXT" && version_ > 400) {
            const std::string name(TrimLeft(FieldBetweenCommas(statement, 1)));
            AddObject(name, -100, UnescapeScriptUrl(GetToken(version_ == 450 ? 11 : 12)));
            ++text_objects;
        }
    }
    return ScriptStatus::Ok;
}

}  // namespace skenvara
