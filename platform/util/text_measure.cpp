#include "platform/util/text_measure.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/text_lines.h"

namespace skenvara {

bool MeasureMultilineText(const ITextMeasurer& measurer, std::string_view text, TextExtent* extent) {
    std::vector<std::string_view> lines = SplitLines(text);
    int widest = 0;
    for (std::string_view line : lines) widest = std::max(widest, measurer.TextWidth(line));
    int64_t height = static_cast<int64_t>(lines.size()) * measurer.LineHeight();
    extent->width = widest;
    extent->height = static_cast<int>(std::clamp<int64_t>(height, INT_MIN, INT_MAX));
    return extent->width != 0 && !lines.empty();
}

void FitTextToWidth(const ITextMeasurer& measurer, std::string* text, int* x) {
    const int64_t mark = measurer.TextWidth(kCutMark);
    const int64_t w = measurer.TextWidth("W");
    const int64_t max_x = kListRowLimit - 20 * w - mark;
    if (max_x < *x) *x = static_cast<int>(std::clamp<int64_t>(max_x, INT_MIN, INT_MAX));
    if (*x + static_cast<int64_t>(measurer.TextWidth(*text)) <= kListRowLimit) return;

    // Candidate lengths: every start of a UTF-8 character except the first, i.e. all prefixes that end on
    // a character boundary, from "" up to all but the last character.
    std::vector<size_t> cuts;
    for (size_t i = 0; i < text->size(); ++i)
        if ((static_cast<unsigned char>((*text)[i]) & 0xC0) != 0x80) cuts.push_back(i);
    if (cuts.empty()) cuts.push_back(0);
    auto fits = [&](size_t length) {
        return *x + mark + measurer.TextWidth(std::string_view(*text).substr(0, length)) <= kListRowLimit;
    };
    // The longest prefix that fits. A prefix is never wider than a longer one, so the lengths that fit
    // come first: a binary search finds the same cut as trying one character less at a time, in
    // logarithmically many measurements for a long row.
    size_t low = 0;  // cuts[0] == 0, the empty prefix, is taken when nothing longer fits
    size_t high = cuts.size() - 1;
    while (low < high) {
        size_t mid = low + (high - low + 1) / 2;
        if (fits(cuts[mid]))
            low = mid;
        else
            high = mid - 1;
    }
    text->resize(cuts[low]);
    text->append(kCutMark);
}

}  // namespace skenvara
