#pragma once
// The pieces of the web form of a scene that every record shares: how texts, colours and positions are
// written, and how the names of the files and the URLs they live under are made from the screen saver URL.
#include <string>
#include <string_view>

#include "platform/canvas/colour.h"

namespace skenvara {

enum class ScriptEscape {
    // Texts inside the text-items file: a CR LF pair becomes "<br>"; control bytes, bytes from 0x80 on,
    // "\" and "<" become "\" and a signed three-digit number, so that no text can end its item early.
    Text,
    // The inline text of a version 400 TEXT record: every byte below 33 (bytes from 0x80 on included),
    // ",", ";", "\" and "<" are numbered, so that the record's field split never sees them.
    InlineText,
    // Record fields (file names, comments, font names): as Text, and "," and ";" are numbered too.
    Field,
};

std::string EscapeScriptText(std::string_view text, ScriptEscape mode);

// A URL made safe for a record field or a tag: bytes below 33, from 0x7F on, and , ; \ < > " are
// percent-encoded; everything else (an existing "%xx" included) stays.
std::string EscapeScriptUrl(std::string_view url);

// "rrr/ggg/bbb".
std::string FormatScriptColour(ColorRef colour);

// The position token of a display mode: LFT/CTR/RGT (x) or TOP/CTR/BTM (y), RND, RNP, ABS, else "???".
const char* PositionToken(int mode, bool x_axis);

// True when the URL starts with "http://" or "https://" (any case).
bool HasHttpScheme(std::string_view url);
// The URL with "http://" in front when it has no scheme of its own.
std::string WithHttpScheme(std::string_view url);

// The URL up to its last "/" when a "." follows that "/" and the "/" lies past the scheme; else the URL.
std::string BaseUrlFromUrl(std::string_view url);

// The file name at the end of the URL's path when it has a "." and is a plain file name; else "zorv.html".
std::string ScriptNameFromUrl(std::string_view url);

// A file name that can be written inside the output folder: no "/", "\", NUL, and not empty, "." or "..".
bool IsPlainFileName(std::string_view name);

// printf-style "%<width>.2f" in the C locale whatever the process locale is.
std::string FormatFixed2(double value, int width);

}  // namespace skenvara
