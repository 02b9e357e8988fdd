/*
 * Turns a name into a bitmap with one character per line, then moves that bitmap as a scroll.
 * Characters splits the UTF-8 text, and RenderPreviewName draws each piece centred on one shared
 * column. NameScroll only keeps the position where the bitmap goes, and changes it by Step and
 * Resize.
 */
#include "runtime/saver/preview_name.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log_font.h"
#include "platform/text/font.h"

namespace skenvara {
namespace {

// The name's characters, each the bytes of one UTF-8 sequence (a stray byte stands alone).
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    // The lead byte sets the length: 0xF0 and up gives 4, 0xE0 gives 3, 0xC0 gives 2, anything
    // else 1. The length is clipped to what is left and ends at the first byte that is not
    // 10xxxxxx, so "\xC3" followed by "A" gives two pieces.
    while (i < text.size()) {
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        n = std::min(n, text.size() - i);
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = k;
        out.emplace_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

Surface RenderPreviewName(std::string_view name) {
    LogFont description;
    description.height = -11;
    description.weight = 700;
    description.SetFaceName("Arial");
    const Font font(description);
    const std::vector<std::string> characters = Characters(name);
    // The widest character stands for the font's maximum width ("W" when the name is narrower).
    int widest = font.TextWidth("W");
    for (const std::string& c : characters) widest = std::max(widest, font.TextWidth(c));
    const int line = std::max(1, font.Height());
    // A long name is cut where the bitmap would pass the canvas's limits.
    const size_t lines = std::min(characters.size(), static_cast<size_t>(16384 / line));
    std::optional<Surface> bitmap =
        Surface::Create(std::max(1, 2 * widest), static_cast<int>(lines) * line + 1, kBlackPixel);
    // A bitmap that cannot be made yields a 1x1 black surface instead of failing.
    if (!bitmap) return Surface(1, 1, kBlackPixel);
    for (size_t i = 0; i < lines; ++i) {
        const int w = font.TextWidth(characters[i]);
        // x = widest - w/2 puts each character's middle on column widest, the bitmap's centre:
        // with widest 10, a 4-pixel character starts at 8.
        font.DrawLine(*bitmap, widest - w / 2, static_cast<int>(i) * line, characters[i], kPreviewNameColour);
    }
    return std::move(*bitmap);
}

NameScroll::NameScroll(int client_width, int client_height, int bitmap_width, int bitmap_height)
    : client_height_(client_height),
      bitmap_width_(bitmap_width),
      bitmap_height_(bitmap_height),
      y_(client_height) {
    Resize(client_width, client_height);
}

void NameScroll::Step() {
    --y_;
    // With a 40-row bitmap in a 100-row client, y runs from 100 down to -40, which is 140 steps,
    // then starts over at 100.
    if (y_ <= -bitmap_height_) y_ = client_height_;
}

void NameScroll::Resize(int client_width, int client_height) {
    client_height_ = client_height;
    // Client 300 and bitmap 20 give 97 + 183/2 = 188; y is only pulled up, never reset, when the
    // client grows.
    x_ = kPreviewLogoWidth + (client_width - bitmap_width_ - kPreviewLogoWidth) / 2;
    if (y_ > client_height_) y_ = client_height_;
}

}  // namespace skenvara
