#pragma once
// Measuring and fitting text through an abstract measurer, so that the rules do not depend on where the
// font comes from (the canvas's fonts in the programs, a fixed-pitch stand-in in tests).
#include <string>
#include <string_view>

namespace skenvara {

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The advance width of `text` on one line, in pixels.
    virtual int TextWidth(std::string_view text) const = 0;
    // The height of "W" in the font, which the callers take as the height of one line.
    virtual int LineHeight() const = 0;
};

struct TextExtent {
    int width = 0;   // the widest line
    int height = 0;  // the number of lines times LineHeight()
};

// The extent of a text of several lines (split at line feeds; a carriage return before a line feed is
// part of the break, any other character is measured): the widest line's width, and the line count times
// LineHeight(). True when the widest line has a non-zero width.
bool MeasureMultilineText(const ITextMeasurer& measurer, std::string_view text, TextExtent* extent);

// List rows end before this x coordinate.
constexpr int kListRowLimit = 29980;
// Put at the end of a row that had to be cut.
constexpr std::string_view kCutMark = "  >>";

// Keeps a list row that starts at `*x` inside kListRowLimit: `*x` moves left when it leaves less than
// twenty "W"s and the cut mark before the limit; a text that still runs past the limit is cut, a whole
// UTF-8 character at a time from its end, and given the cut mark.
void FitTextToWidth(const ITextMeasurer& measurer, std::string* text, int* x);

}  // namespace skenvara
