/*
 * Converts scene text and URLs to and from the escaped forms of a scene's web form.
 * EscapeScriptText walks the bytes once and, for each byte, copies it, writes a CR LF pair as
 * "<br>", or hands it to AppendNumbered. UnescapeScriptText reverses both forms and stops at the
 * first malformed escape. The URL pair does the same with "%xx", using HexValue to read digits
 * back. No state is kept between calls.
 */
#include "saver_file/script_escape.h"

#include <cstdio>

namespace skenvara {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for any character that is not a hex digit, which the caller takes as "not an escape".
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void AppendNumbered(std::string& out, unsigned char byte) {
    // The byte is read as signed, so 0xE9 gives -23 and is written "\-023", and ',' gives "\+044";
    // "%+04d" always prints a sign and pads to three digits, and -128..127 never needs more, so
    // every escape is five characters.
    const int v = static_cast<signed char>(byte);
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%+04d", v);
    out += buf;
}

}  // namespace

std::string EscapeScriptText(std::string_view text, ScriptEscape mode) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int v = static_cast<signed char>(byte);
        if (mode == ScriptEscape::InlineText) {
            // Only this mode leaves CR LF as two numbered bytes instead of "<br>" and numbers the
            // space (32) too; v below 33 also catches bytes from 0x80 on, which are negative as
            // signed.
            if (v < 33 || byte == ',' || byte == ';' || byte == '\\' || byte == '<')
                AppendNumbered(out, byte);
            else
                out += static_cast<char>(byte);
            continue;
        }
        // Because "<" is numbered in every mode, any "<br>" in the output can only have come from
        // a CR LF pair.
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "<br>";
            ++i;
        } else if (v < 32 || byte == '\\' || byte == '<' ||
                   (mode == ScriptEscape::Field && (byte == ',' || byte == ';'))) {
            AppendNumbered(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

bool UnescapeScriptText(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 4, "<br>") == 0) {
            out += "\r\n";
            i += 4;
        } else if (text[i] == '\\') {
            // An escape needs the backslash, a sign and three digits, five characters in all.
            if (text.size() - i < 5) return false;
            const char sign = text[i + 1];
            if ((sign != '+' && sign != '-') || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3]) ||
                !IsDigit(text[i + 4]))
                return false;
            int value = (text[i + 2] - '0') * 100 + (text[i + 3] - '0') * 10 + (text[i + 4] - '0');
            if (sign == '-') value = -value;
            // The mask turns a negative value back into its byte: -23 & 0xFF is 233, that is 0xE9.
            out += static_cast<char>(static_cast<unsigned char>(value & 0xFF));
            i += 5;
        } else {
            out += text[i++];
        }
    }
    return true;
}

std::string EscapeScriptUrl(std::string_view url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // "%" itself is not encoded, which is why an existing "%xx" stays unchanged; a space, for
        // example, becomes "%20".
        if (byte < 33 || byte >= 0x7F || c == ',' || c == ';' || c == '\\' || c == '<' || c == '>' ||
            c == '"') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeScriptUrl(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        // Both digits must be present and valid hex, upper or lower case; otherwise the "%" is
        // copied as it is.
        if (url[i] == '%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
            i += 2;
        } else {
            out += url[i];
        }
    }
    return out;
}

}  // namespace skenvara
