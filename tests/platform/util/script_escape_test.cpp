#include "saver_file/script_escape.h"

#include <gtest/gtest.h>

#include <random>

namespace skenvara {
namespace {

using namespace std::string_literals;

// The four escapes under one name, so that one table covers them all.
enum class Kind { Text, InlineText, Field, Url };

const char* Name(Kind kind) {
    switch (kind) {
        case Kind::Text:
            return "text";
        case Kind::InlineText:
            return "inline text";
        case Kind::Field:
            return "field";
        case Kind::Url:
            return "url";
    }
    return "?";
}

std::string Escape(Kind kind, std::string_view raw) {
    switch (kind) {
        case Kind::Text:
            return EscapeScriptText(raw, ScriptEscape::Text);
        case Kind::InlineText:
            return EscapeScriptText(raw, ScriptEscape::InlineText);
        case Kind::Field:
            return EscapeScriptText(raw, ScriptEscape::Field);
        case Kind::Url:
            return EscapeScriptUrl(raw);
    }
    return {};
}

// The inverse; "<failed>" when the text escape refuses its input.
std::string Unescape(Kind kind, std::string_view escaped) {
    if (kind == Kind::Url) return UnescapeScriptUrl(escaped);
    std::string out;
    return UnescapeScriptText(escaped, out) ? out : "<failed>";
}

// The first byte of `escaped` that would break the record, item or tag it is written into, or npos. A
// round trip cannot see such a byte when the escape and its inverse both let it through.
size_t FirstUnsafeByte(Kind kind, const std::string& escaped) {
    for (size_t i = 0; i < escaped.size(); ++i) {
        const auto b = static_cast<unsigned char>(escaped[i]);
        bool unsafe = false;
        switch (kind) {
            case Kind::Field:
                unsafe = b == ',' || b == ';';
                [[fallthrough]];
            case Kind::Text:
                // "<br>" is the one tag an item may hold; "</TextItem>" must never appear.
                unsafe = unsafe || b < 32 || b >= 0x80 || (b == '<' && escaped.compare(i, 4, "<br>") != 0);
                break;
            case Kind::InlineText:
                unsafe = b < 33 || b >= 0x80 || b == ',' || b == ';' || b == '<';
                break;
            case Kind::Url:
                unsafe = b < 33 || b >= 0x7F || b == ',' || b == ';' || b == '\\' || b == '<' || b == '>' ||
                         b == '"';
                break;
        }
        if (unsafe) return i;
    }
    return std::string::npos;
}

constexpr Kind kKinds[] = {Kind::Text, Kind::InlineText, Kind::Field, Kind::Url};

TEST(ScriptEscapeTest, EachEscapeWritesItsExactBytesAndItsInverseReadsThemBack) {
    struct Case {
        Kind kind;
        std::string raw;
        std::string escaped;
    } cases[] = {
        {Kind::Text, "x\r\ny\nz", "x<br>y\\+010z"},
        {Kind::Text, "\r\r\n\r", "\\+013<br>\\+013"},  // only a whole CR LF pair is a line break
        {Kind::Text, "<br></TextItem>", "\\+060br>\\+060/TextItem>"},
        {Kind::Text, "a, b;\\", "a, b;\\+092"},
        {Kind::Text, "\x1f\x7f\x80\xff", "\\+031\x7f\\-128\\-001"},  // DEL is no control byte here
        {Kind::InlineText, "a, b;", "a\\+044\\+032b\\+059"},
        {Kind::InlineText, "\r\n!~<", "\\+013\\+010!~\\+060"},  // no "<br>" inline: CR and LF stand alone
        {Kind::InlineText, "\xc3\xa9"s + '\0', "\\-061\\-087\\+000"},
        {Kind::Field, "a, b;", "a\\+044 b\\+059"},
        {Kind::Field, "C:\\dir\r\nx", "C:\\+092dir<br>x"},
        {Kind::Url, "http://h/a b,c;d<e>\xc3\xbc", "http://h/a%20b%2Cc%3Bd%3Ce%3E%C3%BC"},
        {Kind::Url, "\\\"\x7f~!"s + '\0', "%5C%22%7F~!%00"},
        {Kind::Url, "50%-off%4", "50%-off%4"},  // a "%" without two hex digits after it stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Escape(c.kind, c.raw), c.escaped) << Name(c.kind);
        EXPECT_EQ(Unescape(c.kind, c.escaped), c.raw) << Name(c.kind) << ": " << c.escaped;
    }
}

TEST(ScriptEscapeTest, EveryByteComesBackAndNoneCanBreakItsContainer) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::vector<std::string> inputs = {
        "", all, all + all, "\r\n", "\r", "\n\r", "x\r", "\r\r\n\n", "<br>", "<br", "\\+044", "\\", "%", "%4",
    };
    // Mixtures of the bytes the escapes treat specially, so that neighbours interfere ("\r" before an
    // escape, "<" before "br>"). No "%": an address that is already escaped is left alone on purpose.
    const std::string alphabet = "\r\n<br>\\+-0129,; \"\x7f\x80\xffxA";
    std::mt19937 random(1234);
    for (int n = 0; n < 3000; ++n) {
        std::string s(random() % 14, ' ');
        for (char& ch : s) ch = alphabet[random() % alphabet.size()];
        inputs.push_back(s);
    }
    for (Kind kind : kKinds) {
        for (const std::string& raw : inputs) {
            const std::string escaped = Escape(kind, raw);
            ASSERT_EQ(FirstUnsafeByte(kind, escaped), std::string::npos) << Name(kind) << ": " << escaped;
            ASSERT_EQ(Unescape(kind, escaped), raw) << Name(kind) << ": " << escaped;
        }
    }
}

// What the reader accepts beyond what the writer gives: addresses that came escaped from the user, and
// lower-case hex digits.
TEST(ScriptEscapeTest, AnAddressEscapedBeforeIsLeftAsItIsAndReadOnce) {
    EXPECT_EQ(EscapeScriptUrl("http://h/a%20b%c3%BC"), "http://h/a%20b%c3%BC");
    EXPECT_EQ(UnescapeScriptUrl("http://h/a%20b%c3%BC"), "http://h/a b\xc3\xbc");
}

}  // namespace
}  // namespace skenvara
