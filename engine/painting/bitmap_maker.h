#pragma once
// Turns an Image/Text item into pixels and bitmaps: decodes image bytes or files to 24-bit pixels (the
// imaging layer's layout: blue, green, red, rows packed), renders an item's text to pixels, resamples
// them, and makes bitmaps (canvas Surfaces) for the painter, plain or keyed on the transparent colour.
// Each Image/Text command owns one, and so do the builder's preview controls.
//
// Every failure leaves the maker empty (no decoded and no resampled pixels); the reason of an imaging
// failure is the thread's last imaging error (imaging_error.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/environment.h"
#include "platform/canvas/device_context.h"
#include "platform/canvas/surface.h"
#include "platform/imaging/pixel_image.h"
#include "platform/log_font.h"
#include "platform/sync/cancel_check.h"

namespace skenvara {

// The colour that a transparent text is rendered on, and keyed out on when it is drawn.
constexpr ColorRef kTextKeyColour = 0xE0E0E0;
// The face of the builder's preview boxes around a thumbnail.
constexpr ColorRef kButtonFaceColour = 0xF0F0F0;
// Shown when image data is of no type that can be read.
constexpr std::string_view kUnsupportedImageMessage =
    "This image format is not supported or image date is corrupted";

// What RenderText needs of an item: its font, colours, background mode and alignment.
struct TextStyle {
    LogFont font = DefaultLogFont();
    ColorRef text_colour = 0;
    ColorRef background_colour = kTextKeyColour;
    bool opaque = true;
    int justification = 0;  // 0 left, 1 centre, 2 right
};

// Decodes image bytes to 24-bit pixels. An unknown type shows kUnsupportedImageMessage; a known type that
// fails to decode fails silently. Either way `out` is left empty and false returned. With a `cover` size
// the pixels may come at a reduced scale that still covers it (see ReadOptions). No more pixels are decoded
// than one picture may take (kPictureBudgetPixels): a larger image is refused, or, when a cover size
// allows, decoded at a smaller scale. `cancel` is asked between rows; a stopped decoding fails with the
// Cancelled imaging error.
bool DecodeImage(std::span<const uint8_t> data, PixelImage& out, Size cover = {0, 0},
                 const CancelCheck& cancel = {});
// A bitmap of 24-bit pixels; nullopt when they are missing, too large for a surface, or the copy is
// cancelled.
std::optional<Surface> SurfaceFromPixels(const PixelImage& image, const CancelCheck& cancel = {});

class CBitmapMaker {
public:
    // The text extent is widened by this many hundredths, so that overhanging last letters still fit.
    static constexpr int kTextWidthPercent = 102;

    CBitmapMaker() = default;
    CBitmapMaker(const CBitmapMaker&) = delete;
    CBitmapMaker& operator=(const CBitmapMaker&) = delete;
    virtual ~CBitmapMaker() = default;

    // Decoding and sizes. Each Load first frees both pixel buffers.
    // With a `cover` size the decoded pixels may be smaller than the image, never smaller than `cover`.
    bool LoadFromMemory(std::span<const uint8_t> data, Size cover = {0, 0});
    bool LoadFromFile(const std::string& path);  // builder only
    // Reads a bitmap's pixels (its size, 3 bytes a pixel); the byte count becomes the decoded buffer's size.
    bool LoadFromSurface(const Surface& bitmap);
    // The size the picture's header gives, within the limits that drawing it holds it to; the pixels are
    // not decoded and the maker is not touched. False (size 0 x 0) for an unknown type (with its message),
    // a header that does not read or a size beyond the limits.
    static bool GetImageSize(std::span<const uint8_t> data, Size* size);
    Size GetSize() const { return Size{decoded_.width, decoded_.height}; }
    Size GetResampledSize() const { return Size{resampled_.width, resampled_.height}; }
    const PixelImage& decoded() const { return decoded_; }
    const PixelImage& resampled() const { return resampled_; }
    size_t byte_count() const { return byte_count_; }

    // Resizes the decoded pixels to width x height into the resampled buffer (replacing it). False without
    // decoded pixels, for a size that is not positive, passes the imaging limits or more than one picture
    // may take, out of memory, or when cancelled; the resampled buffer is then empty.
    bool Resample(int width, int height);
    // Asked by the decoding, resampling and bitmap making of this maker between rows, until replaced;
    // whatever it refers to must outlive that use.
    void set_cancel(CancelCheck cancel) { cancel_ = std::move(cancel); }
    // The size rule of FitSizeInBox (never enlarged).
    static Size FitSize(int width, int height, Size box);
    // Frees the resampled pixels, and unless keep_decoded also the decoded ones.
    void Free(bool keep_decoded);

    // Bitmaps.
    // A bitmap of the decoded (true) or resampled (false) pixels; nullopt when there are none.
    std::optional<Surface> CreateHBitmap(bool use_decoded) const;
    // Decodes (no larger than needed to cover width x height), resamples to width x height when either is
    // non-zero, and makes the bitmap; `size` (may be null) gets the image's own size. Both buffers are
    // freed afterwards, whatever the outcome.
    std::optional<Surface> CreateBitmapFromMemory(std::span<const uint8_t> data, Size* size, int width,
                                                  int height);
    // The same on the pixels held (after RenderText).
    std::optional<Surface> CreateBitmap(Size* size, int width, int height);
    // A copy of the screen-sized top-left part of dc with the decoded pixels drawn over it at (x, y), keyed
    // on kTextKeyColour, cut to `rect`. nullopt without pixels or when a size is out of bounds.
    std::optional<Surface> CreateTransparentBitmap(const DeviceContext& dc, int x, int y,
                                                   const Rect& rect) const;
    // Draws the decoded pixels at (x, y), leaving out those of the colour `transparent`.
    bool DrawTransparent(DeviceContext& dc, int x, int y, ColorRef transparent) const;

    // Text. Renders `text` in the style (an Image/Text item's text in its own style): the extent of
    // MeasureMultilineText widened by kTextWidthPercent, filled with the background colour when opaque, else
    // kTextKeyColour, and the lines drawn in the text colour without anti-aliasing, aligned by the
    // justification. The result becomes the decoded pixels. False, and the maker empty, when there is no text
    // to measure (an empty text, or only empty lines) or the bitmap would be too large.
    bool RenderText(const TextStyle& style, std::string_view text);
    // The size RenderText gives, and whether it succeeds, without drawing: a text's size is known without
    // a bitmap that may be as large as the limits allow.
    static bool MeasureText(const TextStyle& style, std::string_view text, Size* size);

    // Builder previews.
    // Decodes the bytes and resamples them to width x height (proportions not kept) into `pixels` (3 bytes
    // a pixel, rows packed); `size` (may be null) gets the decoded size. The maker is left empty.
    bool MakeThumbnail(std::span<const uint8_t> data, int width, int height, std::vector<uint8_t>* pixels,
                       Size* size);
    // Draws the file resampled to width x height at (0, 0) of dc; `size` gets the file's own size. Both
    // buffers are freed in every case.
    bool DrawImageFile(DeviceContext& dc, const std::string& path, int width, int height, Size* size);
    // Renders an item's text in its style and draws it into `target`: the whole target filled with the
    // button face, the text centred, at its own size when it fits, else scaled down (smoothly) with its
    // proportions.
    bool DrawThumbnail(const TextStyle& style, std::string_view text, Surface& target);

private:
    void FreeAll();

    PixelImage decoded_;
    PixelImage resampled_;
    size_t byte_count_ = 0;
    CancelCheck cancel_;
};

}  // namespace skenvara
