/*
 * Reads pictures from memory, from files, from surfaces or from rendered text into a 24-bit pixel
 * image held in decoded_. It can resample that image into resampled_ and turn either one into a
 * Surface. The Load methods start with FreeAll, and the making methods that are not const end with
 * it, so an object holds one picture from a load until it is made. Sizes are checked against the
 * picture budget before pixels are allocated. Running out of memory becomes a false or nullopt
 * result, reported through ImagingFail.
 */
#include "engine/painting/bitmap_maker.h"

#include <algorithm>
#include <new>

#include "engine/base/notifier.h"
#include "engine/painting/picture_budget.h"
#include "platform/imaging/image_io.h"
#include "platform/imaging/image_resize.h"
#include "platform/text/font.h"
#include "platform/util/size_fit.h"
#include "platform/util/text_measure.h"

namespace skenvara {

std::optional<Surface> SurfaceFromPixels(const PixelImage& image, const CancelCheck& cancel) {
    // Only 24-bit images are taken. Each pixel is three bytes stored blue, green, red, which is
    // why src[2] is passed as red.
    if (image.empty() || image.bits != 24 || image.width <= 0 || image.height <= 0) return std::nullopt;
    std::optional<Surface> out = Surface::Create(image.width, image.height);
    if (!out) return std::nullopt;
    for (int y = 0; y < image.height; ++y) {
        // Cancel is checked once per row; a cancelled conversion gives nullopt, never a partly
        // filled surface.
        if (!CheckCancel(cancel, "bitmap")) return std::nullopt;
        const uint8_t* src = image.Row(y);
        Pixel* dst = out->row(y);
        for (int x = 0; x < image.width; ++x, src += 3) dst[x] = MakePixel(src[2], src[1], src[0]);
    }
    return out;
}

namespace {

// The type of the picture in `data`; for a type that no reader takes, the user is told so.
ImageType DetectOrSayUnsupported(std::span<const uint8_t> data) {
    const ImageType type = DetectImageType(data);
    if (type == ImageType::Unknown) {
        (void)ImagingFail(ImagingError::UnknownFormat, "unknown image type");
        GetNotifier().MessageBox(kUnsupportedImageMessage, MessageIcon::None, MessageButtons::Ok);
    }
    return type;
}

}  // namespace

bool DecodeImage(std::span<const uint8_t> data, PixelImage& out, Size cover, const CancelCheck& cancel) {
    // Reset first, so every failure leaves `out` empty.
    out = PixelImage{};
    const ImageType type = DetectOrSayUnsupported(data);
    if (type == ImageType::Unknown) return false;
    try {
        ReadOptions options;
        options.max_decoded_pixels = kPictureBudgetPixels;
        // A nonzero cover lets the reader decode smaller than the picture's own size; LoadFromFile
        // passes {0, 0}.
        options.cover_width = cover.cx;
        options.cover_height = cover.cy;
        options.cancel = cancel;
        if (ReadImageAs(type, data, out, options)) return true;
    } catch (const std::bad_alloc&) {
        (void)ImagingFail(ImagingError::OutOfMemory, "out of memory decoding an image");
    }
    // A reader that failed or threw may have left part of a picture behind, so it is cleared here.
    out = PixelImage{};
    return false;
}

void CBitmapMaker::FreeAll() {
    decoded_ = PixelImage{};
    resampled_ = PixelImage{};
    byte_count_ = 0;
}

void CBitmapMaker::Free(bool keep_decoded) {
    resampled_ = PixelImage{};
    if (!keep_decoded) {
        decoded_ = PixelImage{};
        // byte_count_ follows decoded_; in this file only LoadFromSurface sets it.
        byte_count_ = 0;
    }
}

bool CBitmapMaker::LoadFromMemory(std::span<const uint8_t> data, Size cover) {
    FreeAll();
    return DecodeImage(data, decoded_, cover, cancel_);
}

bool CBitmapMaker::LoadFromFile(const std::string& path) {
    FreeAll();
    ByteBuffer bytes;
    if (!ReadImageFileBytes(path, bytes)) return false;
    return DecodeImage(bytes, decoded_, {0, 0}, cancel_);
}

bool CBitmapMaker::LoadFromSurface(const Surface& bitmap) {
    FreeAll();
    if (bitmap.empty()) {
        (void)ImagingFail(ImagingError::InvalidArgument, "empty bitmap");
        return false;
    }
    try {
        // Checked with default options before allocating; AllocatePixels may throw bad_alloc,
        // which is caught below.
        if (!CheckImageSize(bitmap.width(), bitmap.height(), ReadOptions{}, "bitmap") ||
            !AllocatePixels(decoded_, bitmap.width(), bitmap.height(), 24)) {
            decoded_ = PixelImage{};
            return false;
        }
    } catch (const std::bad_alloc&) {
        decoded_ = PixelImage{};
        (void)ImagingFail(ImagingError::OutOfMemory, "out of memory reading a bitmap");
        return false;
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        const Pixel* src = bitmap.row(y);
        uint8_t* dst = decoded_.Row(y);
        for (int x = 0; x < bitmap.width(); ++x, dst += 3) {
            dst[0] = PixelBlue(src[x]);
            dst[1] = PixelGreen(src[x]);
            dst[2] = PixelRed(src[x]);
        }
    }
    // Pixels are written blue, green, red, the same order SurfaceFromPixels reads.
    byte_count_ = decoded_.pixels.size();
    return true;
}

bool CBitmapMaker::GetImageSize(std::span<const uint8_t> data, Size* size) {
    // The header is enough: decoding the pixels as well, even at a JPEG's smallest scale, cost a check of a
    // file of a few hundred bytes that claims 16384 x 16384 seconds, and hundreds of megabytes for a
    // progressive one. Damaged pixels show when the picture is drawn.
    if (size != nullptr) *size = Size{};
    const ImageType type = DetectOrSayUnsupported(data);
    ImageSize own;
    if (type == ImageType::Unknown || !ReadImageSize(data, own)) return false;
    // Drawing decodes a JPEG at a scale within the picture budget; every other type only at its own size.
    ReadOptions limits;
    limits.max_decoded_pixels = kPictureBudgetPixels;
    // A non-JPEG picture whose own size exceeds kPictureBudgetPixels fails here. A JPEG of the
    // same size passes, because drawing decodes it at a smaller scale.
    if (type != ImageType::Jpeg && !CheckDecodedSize(own.width, own.height, limits, "picture")) return false;
    if (size != nullptr) *size = Size{own.width, own.height};
    return true;
}

bool CBitmapMaker::Resample(int width, int height) {
    if (decoded_.empty()) return false;
    // The earlier resample is dropped even when this call fails.
    resampled_ = PixelImage{};
    if (width <= 0 || height <= 0) {
        (void)ImagingFail(ImagingError::InvalidArgument, "resample to an empty size");
        return false;
    }
    ReadOptions limits;
    limits.max_decoded_pixels = kPictureBudgetPixels;
    try {
        PixelImage out;
        // Both limits are checked, each side and the total pixel count, before the output is
        // allocated.
        if (!CheckImageSize(width, height, limits, "resample") ||
            !CheckDecodedSize(width, height, limits, "resample") || !AllocatePixels(out, width, height, 24) ||
            !ResizeBilinear(decoded_.View(), out.pixels.data(), width, height, out.Stride(), cancel_))
            return false;
        resampled_ = std::move(out);
    } catch (const std::bad_alloc&) {
        (void)ImagingFail(ImagingError::OutOfMemory, "out of memory resampling");
        return false;
    }
    return true;
}

Size CBitmapMaker::FitSize(int width, int height, Size box) {
    const FittedSize fitted = FitSizeInBox(width, height, box.cx, box.cy);
    return Size{fitted.cx, fitted.cy};
}

std::optional<Surface> CBitmapMaker::CreateHBitmap(bool use_decoded) const {
    try {
        return SurfaceFromPixels(use_decoded ? decoded_ : resampled_, cancel_);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<Surface> CBitmapMaker::CreateBitmapFromMemory(std::span<const uint8_t> data, Size* size,
                                                            int width, int height) {
    // Decoded no larger than needed to cover the output (a large JPEG shown at screen size).
    if (!LoadFromMemory(data, Size{width, height})) return std::nullopt;
    Size decoded = GetSize();
    std::optional<Surface> out = CreateBitmap(nullptr, width, height);
    // The size reported is the header's own size when it can be read, not the possibly smaller
    // size the cover decoded. If the header cannot be read, GetSize's value is kept.
    if (ImageSize own; out && ReadImageSize(data, own)) decoded = Size{own.width, own.height};
    if (out && size != nullptr) *size = decoded;
    return out;
}

std::optional<Surface> CBitmapMaker::CreateBitmap(Size* size, int width, int height) {
    if (decoded_.empty()) return std::nullopt;
    const Size decoded = GetSize();
    std::optional<Surface> out;
    if (width != 0 || height != 0) {
        // A side left at 0 keeps the picture's own length, rather than failing the whole picture.
        if (Resample(width != 0 ? width : decoded_.width, height != 0 ? height : decoded_.height)) {
            // Not needed any more: the bitmap is made without the decoded pixels beside it.
            decoded_ = PixelImage{};
            out = CreateHBitmap(false);
        }
    } else {
        out = CreateHBitmap(true);
    }
    if (out && size != nullptr) *size = decoded;
    // Freed whether or not a bitmap was made; `decoded` was read before this.
    FreeAll();
    return out;
}

std::optional<Surface> CBitmapMaker::CreateTransparentBitmap(const DeviceContext& dc, int x, int y,
                                                             const Rect& rect) const {
    // Always uses the decoded pixels, never resampled_.
    std::optional<Surface> picture = CreateHBitmap(true);
    if (!picture) return std::nullopt;
    // The text keyed over what the screen shows, cut to `rect`; black where `rect` leaves the screen. Only
    // `rect` is copied: a copy of the whole screen costs 8 MB at 1080p for a title a few hundred pixels wide.
    std::optional<Surface> out = dc.Capture(rect);
    if (!out) return std::nullopt;
    const Size screen = Env().ScreenSize();
    const Rect shown = rect.Intersect(Rect{0, 0, screen.cx, screen.cy});
    if (shown.IsEmpty()) {
        out->Fill(kBlackPixel);
        return out;
    }
    // rect reaches the screen and is at most Surface::kMaxDimension wide, so -rect.left cannot overflow.
    const Rect inner = shown.Offset(-rect.left, -rect.top);
    constexpr ColorRef kBlack = 0x000000;
    DeviceContext memory(&*out);
    // The top, bottom, left and right bands outside inner are filled black, so only the on-screen
    // part keeps captured pixels.
    memory.FillSolidRect(0, 0, out->width(), inner.top, kBlack);
    memory.FillSolidRect(0, inner.bottom, out->width(), out->height() - inner.bottom, kBlack);
    memory.FillSolidRect(0, inner.top, inner.left, inner.Height(), kBlack);
    memory.FillSolidRect(inner.right, inner.top, out->width() - inner.right, inner.Height(), kBlack);
    memory.SetClipRect(inner);
    // The origin shift lets x and y stay in screen coordinates while drawing into out.
    memory.SetViewportOrigin(-rect.left, -rect.top);
    // Pixels in the text key colour are skipped, so the captured screen shows through around the
    // letters.
    memory.TransparentBlt(x, y, picture->width(), picture->height(), *picture, 0, 0, kTextKeyColour);
    return out;
}

bool CBitmapMaker::DrawTransparent(DeviceContext& dc, int x, int y, ColorRef transparent) const {
    std::optional<Surface> picture = CreateHBitmap(true);
    if (!picture) return false;
    return dc.TransparentBlt(x, y, picture->width(), picture->height(), *picture, 0, 0, transparent);
}

namespace {

bool MeasureWith(const Font& font, std::string_view text, Size* size) {
    TextExtent extent;
    if (!MeasureMultilineText(FontMeasurer(font), text, &extent) || extent.height <= 0) {
        (void)ImagingFail(ImagingError::InvalidArgument, "no text to render");
        return false;
    }
    // Widened by kTextWidthPercent in 64 bits and checked before narrowing, so a very wide measure
    // cannot overflow int.
    const int64_t width = int64_t{extent.width} * CBitmapMaker::kTextWidthPercent / 100;
    if (!CheckImageSize(width, extent.height, ReadOptions{}, "text bitmap")) return false;
    *size = Size{static_cast<int>(width), extent.height};
    return true;
}

}  // namespace

bool CBitmapMaker::MeasureText(const TextStyle& style, std::string_view text, Size* size) {
    return MeasureWith(Font(style.font), text, size);
}

bool CBitmapMaker::RenderText(const TextStyle& style, std::string_view text) {
    FreeAll();
    const Font font(style.font);
    Size extent;
    if (!MeasureWith(font, text, &extent)) return false;
    // Text without an opaque background is drawn on the key colour, which CreateTransparentBitmap
    // later keys out.
    const ColorRef background = style.opaque ? style.background_colour : kTextKeyColour;
    std::optional<Surface> bitmap;
    try {
        bitmap = Surface::Create(extent.cx, extent.cy, PixelFromColorRef(background));
    } catch (const std::bad_alloc&) {
    }
    if (!bitmap) {
        (void)ImagingFail(ImagingError::OutOfMemory, "out of memory for a text bitmap");
        return false;
    }
    // Justification 1 centres and 2 aligns right; any other value aligns left.
    const TextAlign align = style.justification == 1   ? TextAlign::Centre
                            : style.justification == 2 ? TextAlign::Right
                                                       : TextAlign::Left;
    DrawTextLines(*bitmap, font, bitmap->bounds(), text, PixelFromColorRef(style.text_colour), align);
    // LoadFromSurface frees again and copies the rendered text into decoded_.
    return LoadFromSurface(*bitmap);
}

bool CBitmapMaker::MakeThumbnail(std::span<const uint8_t> data, int width, int height,
                                 std::vector<uint8_t>* pixels, Size* size) {
    // The size reported is the decoded picture's, not the thumbnail's. The pixels are moved out
    // before FreeAll drops the rest.
    const bool ok = LoadFromMemory(data) && Resample(width, height);
    if (size != nullptr) *size = ok ? GetSize() : Size{};
    if (ok && pixels != nullptr) *pixels = std::move(resampled_.pixels);
    FreeAll();
    return ok;
}

bool CBitmapMaker::DrawImageFile(DeviceContext& dc, const std::string& path, int width, int height,
                                 Size* size) {
    bool ok = LoadFromFile(path) && Resample(width, height);
    if (ok) {
        std::optional<Surface> picture = CreateHBitmap(false);
        ok = picture && dc.BitBlt(0, 0, picture->width(), picture->height(), *picture, 0, 0, kSrcCopy);
    }
    // Reports the decoded picture's size, not the drawn one.
    if (ok && size != nullptr) *size = GetSize();
    FreeAll();
    return ok;
}

bool CBitmapMaker::DrawThumbnail(const TextStyle& style, std::string_view text, Surface& target) {
    if (!RenderText(style, text)) return false;
    std::optional<Surface> picture = CreateHBitmap(true);
    // The surface is independent of the held pixels, so they are freed before drawing.
    FreeAll();
    if (!picture) return false;
    const Size box{target.width(), target.height()};
    // The fitted picture is centred: a 100 x 50 box with a 100 x 25 fit is drawn at (0, 12).
    const Size fitted = FitSize(picture->width(), picture->height(), box);
    DeviceContext dc(&target);
    // The button-face fill shows in the margins the fitted picture leaves.
    dc.FillRect(target.bounds(), kButtonFaceColour);
    dc.SetStretchMode(StretchMode::Smooth);
    dc.StretchBlt((box.cx - fitted.cx) / 2, (box.cy - fitted.cy) / 2, fitted.cx, fitted.cy, *picture, 0, 0,
                  picture->width(), picture->height(), kSrcCopy);
    return true;
}

}  // namespace skenvara
