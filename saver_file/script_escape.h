#pragma once
// The escapes of the web form of a scene and their inverses, in one place so that the builder's writer and
// the runtime's reader cannot drift apart. The text escape numbers a byte as "\" with its signed 8-bit
// value in a sign and three digits ("\+044", "\-023") and writes a CR LF pair as "<br>"; the URL escape
// is "%xx". Neither knows anything of the records around it.
#include <string>
#include <string_view>

namespace skenvara {

enum class ScriptEscape {
    // Texts inside the text-items file: a CR LF pair becomes "<br>"; control bytes, bytes from 0x80 on,
    // "\" and "<" are numbered, so that no text can end its item early.
    Text,
    // The inline text of a version 400 TEXT record: every byte below 33 (bytes from 0x80 on included),
    // ",", ";", "\" and "<" are numbered, so that the record's field split never sees them.
    InlineText,
    // Record fields (file names, comments, font names): as Text, and "," and ";" are numbered too.
    Field,
};

std::string EscapeScriptText(std::string_view text, ScriptEscape mode);
// Undoes every mode of EscapeScriptText ("<br>" is CR LF; "\" with a sign and three digits is one byte).
// False when an escape is cut short or malformed; `out` then holds nothing useful.
bool UnescapeScriptText(std::string_view text, std::string& out);

// A URL made safe for a record field or a tag: bytes below 33, from 0x7F on, and , ; \ < > " are
// percent-encoded; everything else (an existing "%xx" included) stays.
std::string EscapeScriptUrl(std::string_view url);
// Undoes "%xx" in a URL field; a "%" without two hex digits stays as it is.
std::string UnescapeScriptUrl(std::string_view url);

}  // namespace skenvara
