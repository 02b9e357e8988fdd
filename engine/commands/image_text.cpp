/*
 * Holds an Image/Text item's data and its non-drawing methods: copying, the archive layout of
 * every version, thumbnails, the size Check measures, names and messages. Load reads back what
 * Save writes, gated by the archive version, and ends by making the thumbnail when the item is set
 * to. Check fills bitmap_width and bitmap_height, which MakeThumbnailOf also sets from the image
 * header.
 */
#include "engine/commands/image_text.h"

#include <cstdio>

#include "engine/base/environment.h"
#include "engine/base/notifier.h"
#include "engine/painting/picture_budget.h"
#include "platform/imaging/image_io.h"
#include "platform/imaging/image_resize.h"
#include "platform/string_table.h"
#include "platform/text_lines.h"
#include "resources/string_ids.h"

namespace skenvara {

// Counts every byte that is not a continuation byte: "héllo" is six bytes and five characters.
size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Returns the bytes before the start of character number count, counting from zero. "héllo" with
// count 2 gives "hé", three bytes; a text of count or fewer characters comes back whole.
std::string Utf8Prefix(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

CImageText::CImageText() : TargetCommand(kCmdImageText) {}

std::unique_ptr<CCommand> CImageText::CreateNew() const {
    auto item = std::make_unique<CImageText>();
    // Only the thumbnail setting carries over.
    item->thumbnail_on_load_ = thumbnail_on_load_;
    return item;
}

void CImageText::CopyFrom(const CCommand& other_command) {
    CCommand::CopyFrom(other_command);
    const auto& o = static_cast<const CImageText&>(other_command);
    // Copies the stored item only: the display records, item_colour, the drawing state and the
    // thumbnail setting stay as they are.
    image = o.image;
    thumbnail = o.thumbnail;
    text_colour = o.text_colour;
    background_colour = o.background_colour;
    kind = o.kind;
    opaque = o.opaque;
    text = o.text;
    display_name = o.display_name;
    font = o.font;
    shown = o.shown;
    source = o.source;
    bitmap_width = o.bitmap_width;
    bitmap_height = o.bitmap_height;
    url = o.url;
    explicit_width = o.explicit_width;
    explicit_height = o.explicit_height;
    full_screen = o.full_screen;
    keep_aspect = o.keep_aspect;
    justification = o.justification;
}

void CImageText::Save(ArchiveWriter& ar) const {
    CCommand::Save(ar);
    for (int32_t v : {kind, opaque, source, explicit_width, explicit_height, full_screen, keep_aspect})
        ar.WriteInt(v);
    if (IsText()) {
        ar.WriteInt(static_cast<int32_t>(text_colour));
        ar.WriteInt(static_cast<int32_t>(background_colour));
        ar.WriteInt(justification);
        ar.WriteScrambledString(text);
        ar.WriteScrambledLogFont(font);
        ar.WriteScrambledString(url);
        return;
    }
    ar.WriteInt(static_cast<int32_t>(image.size()));
    // An empty image stops after its zero size, and Load returns at the same point.
    if (image.empty()) return;
    ar.WriteScrambledString(display_name);
    ar.WriteScrambledRaw(image);
    ar.WriteScrambledString(url);
}

void CImageText::Load(ArchiveReader& ar) {
    CCommand::Load(ar);
    const float v = ar.version();
    kind = ar.ReadInt();
    opaque = ar.ReadInt();
    // Versions 1.01 to 2.1 hold a flag, and nonzero becomes kSourceDesktop. Versions above 2.11
    // are read as is; any other version reads nothing and takes kSourceNormal.
    if (v >= 1.01f && v <= 2.1f)
        source = ar.ReadInt() != 0 ? kSourceDesktop : kSourceNormal;
    else if (v > 2.11f)
        source = ar.ReadInt();
    else
        source = kSourceNormal;
    // Archives of 24.8 and below hold none of these four fields, which then keep the values the
    // object already had.
    if (v > 24.8f) {
        explicit_width = ar.ReadInt();
        explicit_height = ar.ReadInt();
        full_screen = ar.ReadInt();
        keep_aspect = ar.ReadInt();
    }
    if (IsText()) {
        text_colour = static_cast<ColorRef>(ar.ReadInt());
        background_colour = static_cast<ColorRef>(ar.ReadInt());
        if (v > 24.8f) justification = ar.ReadInt();
        text = ar.ReadScrambledString();
        font = ar.ReadScrambledLogFont();
        if (v > 24.4f) url = ar.ReadScrambledString();
        return;
    }
    // Only the image branch frees; a text item keeps any image bytes it held.
    FreeImageData();
    const size_t n = ar.ReadByteCount();
    // No bytes means no name or URL follow, as Save writes it.
    if (n == 0) return;
    display_name = ar.ReadScrambledString();
    image = ar.ReadScrambledRaw(n);
    if (v > 23.5f) url = ar.ReadScrambledString();
    if (thumbnail_on_load_) MakeThumbnail();
}

TextStyle CImageText::text_style() const {
    TextStyle style;
    style.font = font;
    style.text_colour = text_colour;
    style.background_colour = background_colour;
    style.opaque = opaque != 0;
    style.justification = justification;
    return style;
}

bool CImageText::MakeThumbnail() {
    return MakeThumbnailOf(image);
}

bool CImageText::MakeThumbnail(const std::string& path) {
    // Cleared first so that a file that cannot be read leaves no thumbnail.
    thumbnail.clear();
    ByteBuffer bytes;
    if (!ReadImageFileBytes(path, bytes)) return false;
    return MakeThumbnailOf(bytes);
}

bool CImageText::MakeThumbnailOf(std::span<const uint8_t> bytes) {
    thumbnail.clear();
    // The size comes from the header, and the pixels are read for the thumbnail: a JPEG at the smallest
    // scale that covers it, and no picture beyond what the saver would draw. Read at its own size, a JPEG
    // of a few hundred bytes that claims 16384 x 16384 cost the builder 805 MB.
    ImageSize own;
    if (!ReadImageSize(bytes, own)) return false;
    ReadOptions options;
    options.max_decoded_pixels = kPictureBudgetPixels;
    options.cover_width = kThumbWidth;
    options.cover_height = kThumbHeight;
    PixelImage decoded;
    if (!ReadImage(bytes, decoded, options)) return false;
    // The size recorded is the header's, not the decoded one, and it is recorded only after
    // decoding succeeds.
    bitmap_width = own.width;
    bitmap_height = own.height;
    PixelImage thumb;
    // Stretched to 160 x 120 whatever the shape; a failed resize leaves the thumbnail empty.
    if (!ResizeBilinear(decoded.View(), kThumbWidth, kThumbHeight, thumb)) return false;
    thumbnail = std::move(thumb.pixels);
    return true;
}

bool CImageText::Check() {
    // When AllDisabled holds, nothing is touched; otherwise shown is reset first.
    if (AllDisabled()) return true;
    shown = false;
    if (IsText()) {
        Size size;
        if (!CBitmapMaker::MeasureText(text_style(), text, &size)) {
            ShowStopMessage(TextFailedMessage());
            return false;
        }
        bitmap_width = size.cx;
        bitmap_height = size.cy;
        return true;
    }
    if (image.empty()) {
        ShowStopMessage(LoadString(strings::builder::kChooseImage));
        return false;
    }
    Size size;
    // An image whose size cannot be read still passes and keeps its earlier bitmap size.
    if (CBitmapMaker::GetImageSize(image, &size)) {
        bitmap_width = size.cx;
        bitmap_height = size.cy;
    }
    return true;
}

void CImageText::AppendShortName(std::string& out, bool cut) const {
    if (!IsText()) {
        out += display_name.empty() ? "?" : display_name;
        return;
    }
    const std::string line = GetFirstNonEmptyLine(text);
    if (line.empty()) {
        out += "?";
    } else if (cut && Utf8Length(line) > kShortNameLength) {
        out += Utf8Prefix(line, kShortNameLength);
        out += LoadString(strings::builder::kEllipsis);
    } else {
        out += line;
    }
}

std::string CImageText::TextFailedMessage() const {
    // A text too large for a bitmap may be a megabyte long: the message names it by its beginning.
    constexpr size_t kMessageCharacters = 200;
    constexpr int kMessageLines = 10;
    size_t end = 0;
    // end stops on the tenth newline or at the text's end, so at most ten lines are kept, without
    // that newline; a twelve-line text keeps its first ten.
    for (int lines = 0; end < text.size(); ++end)
        if (text[end] == '\n' && ++lines == kMessageLines) break;
    std::string shown = Utf8Prefix(text.substr(0, end), kMessageCharacters);
    while (!shown.empty() && shown.back() == '\r') shown.pop_back();
    // Byte sizes are compared, so the ellipsis is added whenever anything was cut or trimmed.
    if (shown.size() < text.size()) shown += LoadString(strings::builder::kEllipsis);
    return shown + LoadString(strings::builder::kTextBitmapFailed);
}

void CImageText::Describe(std::string& out) const {
    DescribeBase(out);
    AppendShortName(out, true);
    if (IsText()) {
        char buf[160];
        // snprintf truncates to the buffer rather than writing past it.
        std::snprintf(buf, sizeof buf,
                      ", TextColour: RGB(%d, %d, %d), BkColour: RGB(%d, %d, %d), BkMode: %s, Font: ",
                      GetRValue(text_colour), GetGValue(text_colour), GetBValue(text_colour),
                      GetRValue(background_colour), GetGValue(background_colour),
                      GetBValue(background_colour), opaque ? "Opaque" : "Transparent");
        out += buf;
        out += font.FaceName();
        out += ", ...";
    }
    out += "]";
}

void CImageText::FreeImageData() {
    // With no image nothing is cleared, not even the name, URL or thumbnail.
    if (image.empty()) return;
    image.clear();
    // shrink_to_fit also gives back the buffer's capacity.
    image.shrink_to_fit();
    thumbnail.clear();
    display_name.clear();
    url.clear();
    bitmap_width = bitmap_height = 0;
    // Resets the justification to left as well.
    justification = kJustifyLeft;
}

bool CImageText::Execute(DeviceContext&, int&, CSceneThread&) {
    // Always false: the item draws only through Show, Move and Hide.
    return false;
}

}  // namespace skenvara
