#pragma once
// Finding the font file for a stored font description. Scenes name the fonts of another world ("Arial",
// "MS Sans Serif", ...); each of those is looked up first under the names of the installed fonts that
// share its metrics, so that texts keep their sizes and line breaks.
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_font.h"

namespace skenvara {

struct ResolvedFont {
    std::string file;    // empty when no font could be found at all
    int index = 0;       // face index inside the file (font collections)
    std::string family;  // the family of the face found; "" when none
    bool scalable = true;
    bool synthetic_bold = false;    // the face is lighter than asked: embolden its glyphs
    bool synthetic_italic = false;  // the face is upright but italics were asked: slant its glyphs

    bool ok() const { return !file.empty(); }
};

// The installed families tried for `face`, best first: the metric-compatible stand-ins of a known name,
// then the name itself. An empty name gives the generic family that `pitch_and_family` asks for.
std::vector<std::string> FontFamilyCandidates(std::string_view face, uint8_t pitch_and_family);

// Weight, slant and family of `font` matched by fontconfig. Results are cached for the process; safe to
// call from several threads.
ResolvedFont ResolveFont(const LogFont& font);

}  // namespace skenvara
