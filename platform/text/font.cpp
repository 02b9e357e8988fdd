#include "platform/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/text_lines.h"

namespace skenvara {
namespace {

// A stored height of 0 asks for the default size: a cell of this many pixels.
constexpr int kDefaultCellHeight = 16;
// Faces kept open at most; beyond this the least recently used one is closed.
constexpr size_t kMaxOpenFaces = 48;
// The slant given to an upright face when italics are asked (about 12 degrees), 16.16 fixed point.
constexpr FT_Fixed kItalicShear = 0x0366A;

struct FaceKey {
    std::string file;
    int index = 0;
    int size = 0;  // pixel size of the em square; 0: opened only to read its metrics
    bool operator<(const FaceKey& o) const {
        return std::tie(file, index, size) < std::tie(o.file, o.index, o.size);
    }
};

// A rendered glyph, one bit a pixel (rows `pitch` bytes apart, the high bit leftmost), placed by its
// offset from the pen position on the baseline.
struct Glyph {
    int left = 0;
    int top = 0;  // rows above the baseline
    int width = 0;
    int rows = 0;
    int pitch = 0;
    std::vector<uint8_t> bits;
};

// Rendered glyphs kept per face at most, in bytes; beyond it the face's glyphs are dropped and
// rendered again as needed.
constexpr size_t kMaxGlyphBytesPerFace = size_t(4) << 20;

struct FaceEntry {
    FT_Face face = nullptr;
    uint64_t last_use = 0;
    std::unordered_map<char32_t, int> advances;  // hinted advance widths in whole pixels
    std::unordered_map<uint64_t, Glyph> glyphs;  // by code point and slant
    size_t glyph_bytes = 0;
};

// The FreeType library and every open face. FreeType objects are not to be used from two threads at
// once, so all work on them happens under `mutex`.
class FaceCache {
public:
    std::mutex mutex;

    ~FaceCache() {
        for (auto& [key, entry] : faces_) FT_Done_Face(entry.face);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }

    // Caller holds `mutex`. Null when the file cannot be opened or has no usable size.
    FaceEntry* Get(const FaceKey& key) {
        if (auto it = faces_.find(key); it != faces_.end()) {
            it->second.last_use = ++clock_;
            return &it->second;
        }
        if (library_ == nullptr && (library_failed_ || FT_Init_FreeType(&library_) != 0)) {
            library_failed_ = true;
            library_ = nullptr;
            return nullptr;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(library_, key.file.c_str(), key.index, &face) != 0) return nullptr;
        if (face->units_per_EM == 0 && FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
        if (key.size > 0 && !SetSize(face, key.size)) {
            FT_Done_Face(face);
            return nullptr;
        }
        if (faces_.size() >= kMaxOpenFaces) EvictOldest();
        FaceEntry& entry = faces_[key];
        entry.face = face;
        entry.last_use = ++clock_;
        return &entry;
    }

private:
    static bool SetSize(FT_Face face, int size) {
        if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0;
        // A bitmap font: the strike whose em is nearest.
        if (face->num_fixed_sizes <= 0) return false;
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i) {
            auto distance = [&](int k) {
                return std::abs((face->available_sizes[k].y_ppem + 32) / 64 - size);
            };
            if (distance(i) < distance(best)) best = i;
        }
        return FT_Select_Size(face, best) == 0;
    }

    void EvictOldest() {
        auto oldest = std::min_element(faces_.begin(), faces_.end(), [](const auto& a, const auto& b) {
            return a.second.last_use < b.second.last_use;
        });
        if (oldest == faces_.end()) return;
        FT_Done_Face(oldest->second.face);
        faces_.erase(oldest);
    }

    FT_Library library_ = nullptr;
    bool library_failed_ = false;
    uint64_t clock_ = 0;
    std::map<FaceKey, FaceEntry> faces_;
};

FaceCache& Cache() {
    static FaceCache cache;
    return cache;
}

// Rounds value * num / den to the nearest integer (den > 0), in 64 bits.
int ScaleRound(int64_t value, int64_t num, int64_t den) {
    const int64_t product = value * num;
    const int64_t rounded = product >= 0 ? (product + den / 2) / den : -((-product + den / 2) / den);
    return static_cast<int>(std::clamp<int64_t>(rounded, INT_MIN / 2, INT_MAX / 2));
}

// One code point from UTF-8 at `*i`, which moves past it; a malformed sequence gives U+FFFD and moves one
// byte.
char32_t NextCodePoint(std::string_view s, size_t* i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(*i);
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
        ++*i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++*i;
        return 0xFFFD;
    }
    if (*i + length > s.size()) {
        ++*i;
        return 0xFFFD;
    }
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(*i + k);
        if ((b & 0xC0) != 0x80) {
            ++*i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*i;
        return 0xFFFD;
    }
    *i += length;
    return cp;
}

// Caller holds the cache's mutex.
int Advance(FaceEntry& entry, char32_t cp) {
    if (auto it = entry.advances.find(cp); it != entry.advances.end()) return it->second;
    int advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(entry.face, cp);
    if (FT_Load_Glyph(entry.face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
        advance = static_cast<int>((entry.face->glyph->advance.x + 32) >> 6);
    if (entry.advances.size() < 65536) entry.advances.emplace(cp, advance);
    return advance;
}

void FillSpan(Surface& surface, int64_t x0, int64_t x1, int64_t y, Pixel colour) {
    if (y < 0 || y >= surface.height()) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, surface.width());
    Pixel* row = surface.row(static_cast<int>(y));
    for (int64_t x = x0; x < x1; ++x) row[x] = colour;
}

// Renders a glyph (slanted when asked) into one-bit form. Caller holds the cache's mutex. An empty
// glyph (a space, or one that FreeType cannot render) has no bits.
Glyph RenderGlyph(FT_Face face, char32_t cp, bool slant) {
    Glyph out;
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return out;
    FT_GlyphSlot slot = face->glyph;
    if (slant && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.rows = static_cast<int>(bitmap.rows);
    out.pitch = (out.width + 7) / 8;
    out.bits.assign(static_cast<size_t>(out.pitch) * out.rows, 0);
    for (int r = 0; r < out.rows; ++r) {
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        uint8_t* dst = out.bits.data() + static_cast<size_t>(r) * out.pitch;
        for (int c = 0; c < out.width; ++c) {
            const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (src[c >> 3] & (0x80 >> (c & 7))) != 0
                                                                     : src[c] >= 128;
            if (set) dst[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
        }
    }
    return out;
}

// Caller holds the cache's mutex.
const Glyph& CachedGlyph(FaceEntry& entry, char32_t cp, bool slant) {
    const uint64_t key = (uint64_t{cp} << 1) | (slant ? 1 : 0);
    if (auto it = entry.glyphs.find(key); it != entry.glyphs.end()) return it->second;
    Glyph glyph = RenderGlyph(entry.face, cp, slant);
    const size_t bytes = glyph.bits.size() + sizeof(Glyph);
    if (entry.glyph_bytes + bytes > kMaxGlyphBytesPerFace) {
        entry.glyphs.clear();
        entry.glyph_bytes = 0;
    }
    entry.glyph_bytes += bytes;
    return entry.glyphs.emplace(key, std::move(glyph)).first->second;
}

// Sets the surface pixels under the set bits of a glyph whose top-left pixel lands at (left, top).
void BlitGlyph(Surface& surface, const Glyph& glyph, int64_t left, int64_t top, Pixel colour) {
    const int64_t r0 = std::max<int64_t>(0, -top);
    const int64_t r1 = std::min<int64_t>(glyph.rows, int64_t{surface.height()} - top);
    const int64_t c0 = std::max<int64_t>(0, -left);
    const int64_t c1 = std::min<int64_t>(glyph.width, int64_t{surface.width()} - left);
    for (int64_t r = r0; r < r1; ++r) {
        const uint8_t* src = glyph.bits.data() + r * glyph.pitch;
        Pixel* row = surface.row(static_cast<int>(top + r)) + left;
        for (int64_t c = c0; c < c1; ++c)
            if (src[c >> 3] & (0x80 >> (c & 7))) row[c] = colour;
    }
}

}  // namespace

Font::Font(const LogFont& description) : description_(description), resolved_(ResolveFont(description)) {
    if (!resolved_.ok()) return;
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    FaceEntry* plain = cache.Get(FaceKey{resolved_.file, resolved_.index, 0});
    if (plain == nullptr) return;
    FT_Face face = plain->face;

    if (FT_IS_SCALABLE(face)) {
        const int64_t upem = face->units_per_EM;
        int64_t win_ascent = face->ascender;
        int64_t win_descent = -static_cast<int64_t>(face->descender);
        int64_t strike_position = 0, strike_size = 0;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 != nullptr && os2->version != 0xFFFF) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                win_ascent = os2->usWinAscent;
                win_descent = os2->usWinDescent;
            }
            strike_position = os2->yStrikeoutPosition;
            strike_size = os2->yStrikeoutSize;
        }
        const int64_t cell_units = std::max<int64_t>(1, win_ascent + win_descent);
        const int64_t height = description.height;
        int64_t em = 0;
        if (height < 0)
            em = -height;
        else
            em = ScaleRound(height == 0 ? kDefaultCellHeight : height, upem, cell_units);
        pixel_size_ = static_cast<int>(std::clamp<int64_t>(em, 1, kMaxPixelSize));
        ascent_ = ScaleRound(win_ascent, pixel_size_, upem);
        descent_ = ScaleRound(win_descent, pixel_size_, upem);
        underline_offset_ = -ScaleRound(face->underline_position, pixel_size_, upem);
        underline_thickness_ = std::max(1, ScaleRound(face->underline_thickness, pixel_size_, upem));
        strike_offset_ = strike_size > 0 ? ScaleRound(strike_position, pixel_size_, upem) : ascent_ / 3;
        strike_thickness_ = std::max(1, ScaleRound(strike_size, pixel_size_, upem));
    } else {
        const int64_t height = description.height;
        pixel_size_ = static_cast<int>(std::clamp<int64_t>(
            height < 0 ? -height : (height == 0 ? kDefaultCellHeight : height), 1, kMaxPixelSize));
    }
    FaceEntry* sized = cache.Get(FaceKey{resolved_.file, resolved_.index, pixel_size_});
    if (sized == nullptr) return;
    if (!FT_IS_SCALABLE(sized->face)) {
        const FT_Size_Metrics& m = sized->face->size->metrics;
        pixel_size_ = static_cast<int>((m.y_ppem));
        ascent_ = static_cast<int>((m.ascender + 63) >> 6);
        descent_ = static_cast<int>((-m.descender + 63) >> 6);
        underline_offset_ = 1;
        strike_offset_ = ascent_ / 3;
    }
    ok_ = true;
}

int Font::TextWidth(std::string_view line) const {
    if (!ok_ || line.empty()) return 0;
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    FaceEntry* entry = cache.Get(FaceKey{resolved_.file, resolved_.index, pixel_size_});
    if (entry == nullptr) return 0;
    const int extra = resolved_.synthetic_bold ? 1 : 0;
    int64_t width = 0;
    for (size_t i = 0; i < line.size() && width < INT_MAX;)
        width += Advance(*entry, NextCodePoint(line, &i)) + extra;
    return static_cast<int>(std::min<int64_t>(width, INT_MAX));
}

void Font::DrawLine(Surface& surface, int x, int y, std::string_view line, Pixel colour) const {
    if (!ok_ || line.empty() || surface.empty()) return;
    FaceCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    FaceEntry* entry = cache.Get(FaceKey{resolved_.file, resolved_.index, pixel_size_});
    if (entry == nullptr) return;
    const int extra = resolved_.synthetic_bold ? 1 : 0;
    const int64_t baseline = int64_t{y} + ascent_;
    int64_t pen = x;
    // Glyphs reach at most about one em beyond their pen position on either side.
    const int64_t reach = int64_t{pixel_size_} * 2 + 2;
    for (size_t i = 0; i < line.size() && pen - reach < surface.width();) {
        const char32_t cp = NextCodePoint(line, &i);
        const int advance = Advance(*entry, cp);
        if (pen + reach >= 0) {
            const Glyph& glyph = CachedGlyph(*entry, cp, resolved_.synthetic_italic);
            for (int strike = 0; strike <= extra; ++strike)
                BlitGlyph(surface, glyph, pen + strike + glyph.left, baseline - glyph.top, colour);
        }
        pen += advance + extra;
    }
    if (description_.underline != 0 || description_.strike_out != 0) {
        const int64_t end = std::min<int64_t>(pen, surface.width());
        if (description_.underline != 0)
            for (int t = 0; t < underline_thickness_; ++t)
                FillSpan(surface, x, end, baseline + underline_offset_ + t, colour);
        if (description_.strike_out != 0)
            for (int t = 0; t < strike_thickness_; ++t)
                FillSpan(surface, x, end, baseline - strike_offset_ + t, colour);
    }
}

void DrawTextLines(Surface& surface, const Font& font, const Rect& box, std::string_view text, Pixel colour,
                   TextAlign align) {
    const int64_t height = font.Height();
    int64_t top = box.top;
    for (std::string_view line : SplitLines(text)) {
        if (top >= surface.height()) break;
        if (top + height > 0) {
            int64_t x = box.left;
            if (align != TextAlign::Left) {
                const int64_t room = int64_t{box.right} - box.left - font.TextWidth(line);
                x += align == TextAlign::Centre ? room / 2 : room;
            }
            if (x > INT_MIN / 2 && x < INT_MAX / 2 && top < INT_MAX / 2)
                font.DrawLine(surface, static_cast<int>(x), static_cast<int>(top), line, colour);
        }
        top += height;
    }
}

}  // namespace skenvara
