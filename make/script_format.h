#pragma once
// The pieces of the web form of a scene that every record shares: how colours and positions are written
// (texts and URLs take the escapes of saver_file/script_escape.h, which the runtime's reader undoes),
// and how the names of the files and the URLs they live under are made from the screen saver URL.
#include <string>
#include <string_view>

#include "platform/canvas/colour.h"
#include "saver_file/script_escape.h"

namespace skenvara {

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
