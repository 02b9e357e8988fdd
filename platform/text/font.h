#pragma once
// A font made from a stored font description, drawing one-bit glyphs: every pixel is either the text
// colour or left alone, so that a key colour around the text stays exact.
//
// Faces are opened once per file and pixel size and kept for the process; every use of them holds one
// lock, so fonts can be made and drawn from several threads (the player and the GUI).
#include <string>
#include <string_view>

#include "platform/canvas/colour.h"
#include "platform/canvas/geometry.h"
#include "platform/canvas/surface.h"
#include "platform/log_font.h"
#include "platform/text/font_resolver.h"
#include "platform/util/text_measure.h"

namespace skenvara {

enum class TextAlign { Left = 0, Centre = 1, Right = 2 };

class Font {
public:
    // Heights above this many pixels are drawn at this size.
    static constexpr int kMaxPixelSize = 2048;

    // Resolves the description and opens the face. A font that could not be opened is not ok(): it
    // measures every text as 0 wide and draws nothing.
    explicit Font(const LogFont& description);

    bool ok() const { return ok_; }
    const ResolvedFont& resolved() const { return resolved_; }
    // The size of the em square in pixels (a negative stored height is the em size, a positive one the
    // cell height, ascent plus descent).
    int pixel_size() const { return pixel_size_; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    // The cell height of one line: what the height of "W" is taken to be.
    int Height() const { return ascent_ + descent_; }

    // The advance width of one line of UTF-8 text, in whole pixels (bytes that are not UTF-8 count as
    // U+FFFD); saturates at INT_MAX.
    int TextWidth(std::string_view line) const;

    // Draws one line with the top of its cell at y and its first advance at x; pixels outside the surface
    // are skipped. Underline and strike-out follow the description.
    void DrawLine(Surface& surface, int x, int y, std::string_view line, Pixel colour) const;

private:
    LogFont description_;
    ResolvedFont resolved_;
    bool ok_ = false;
    int pixel_size_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    int underline_offset_ = 0;  // from the baseline, downwards
    int underline_thickness_ = 1;
    int strike_offset_ = 0;  // from the baseline, upwards
    int strike_thickness_ = 1;
};

// MeasureMultilineText over a Font.
class FontMeasurer : public ITextMeasurer {
public:
    explicit FontMeasurer(const Font& font) : font_(font) {}
    int TextWidth(std::string_view text) const override { return font_.TextWidth(text); }
    int LineHeight() const override { return font_.Height(); }

private:
    const Font& font_;
};

// Draws the lines of `text` (split as MeasureMultilineText splits them) one under another from the top of
// `box`, each placed in the box's width by `align`.
void DrawTextLines(Surface& surface, const Font& font, const Rect& box, std::string_view text, Pixel colour,
                   TextAlign align);

}  // namespace skenvara
