/*
 * Carries out the DeviceContext drawing calls on a surface it does not own. Each call adds the
 * viewport origin to its logical coordinates in 64 bits, which gives device coordinates. It then
 * holds the surface guards through an Access and cuts the work to DrawableArea, and for blits to
 * the source surface too, through ClipBlit. On release it reports the changed device rectangle to
 * the written surface's guard. The public blit overloads turn a context source into its surface,
 * guard and device-space offsets, then share the private Blit, Stretch and KeyedBlit. When source
 * and destination share pixel memory, rows are copied in a safe order or through a temporary copy.
 */
#include "platform/canvas/device_context.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/canvas/line_raster.h"
#include "platform/canvas/row_ops.h"

namespace skenvara {

namespace {

// Holds the guards of the written and the read surface for one operation. Two different guards are
// always taken in the same order, so that two threads blitting between the same two surfaces in opposite
// directions cannot deadlock.
class Access {
public:
    Access(SurfaceGuard* writer, SurfaceGuard* reader)
        : writer_(writer), reader_(reader == writer ? nullptr : reader) {
        first_ = writer_;
        second_ = reader_;
        // Puts a non-null guard first, and of two guards the lower address by std::less, which
        // orders any pointers. Example: with no writer guard and a reader guard R, the swap gives
        // first_ = R and second_ = null.
        if (first_ == nullptr || (second_ != nullptr && std::less<SurfaceGuard*>()(second_, first_))) {
            std::swap(first_, second_);
        }
        if (first_) first_->Lock();
        if (second_) second_->Lock();
    }
    ~Access() {
        // Released in the reverse of the locking order.
        Release(second_);
        Release(first_);
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    // The last call wins. If it is never called, changed_ stays the empty default and the writer's
    // guard is told nothing changed.
    void Changed(const Rect& rect) { changed_ = rect; }

private:
    void Release(SurfaceGuard* guard) {
        // Only the writer's guard hears of a change; a reader's guard always gets an empty
        // rectangle, because reading alters no pixels.
        if (guard) guard->Unlock(guard == writer_ ? changed_ : Rect{});
    }

    SurfaceGuard* writer_;
    SurfaceGuard* reader_;
    SurfaceGuard* first_;
    SurfaceGuard* second_;
    Rect changed_;
};

// A blit of width x height at device (x, y) from source device (sx, sy), cut to the destination area and
// to the source surface together. Empty when nothing is left.
struct BlitBox {
    int x = 0, y = 0, sx = 0, sy = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    Rect dest() const { return Rect{x, y, x + width, y + height}; }
};

// The run starts at the largest of x, the area's left and x - sx (where source column 0 lands),
// and ends at the smallest of x + w, the area's right and the end of the source. The source offset
// moves by the same amount. Example: x = 10, sx = -4, w = 20, area 0..100, source width 30 give
// left 14, right 30, source x 0 and width 16. The sums are 64-bit, so int inputs cannot overflow,
// and the results lie inside the area and the source, so they fit in int.
BlitBox ClipBlit(const Rect& area, int64_t x, int64_t y, int64_t w, int64_t h, const Surface& source,
                 int64_t sx, int64_t sy) {
    const int64_t left = std::max({x, int64_t{area.left}, x - sx});
    const int64_t top = std::max({y, int64_t{area.top}, y - sy});
    const int64_t right = std::min({x + w, int64_t{area.right}, x - sx + source.width()});
    const int64_t bottom = std::min({y + h, int64_t{area.bottom}, y - sy + source.height()});
    if (left >= right || top >= bottom) return {};
    return BlitBox{static_cast<int>(left),          static_cast<int>(top),
                   static_cast<int>(sx + left - x), static_cast<int>(sy + top - y),
                   static_cast<int>(right - left),  static_cast<int>(bottom - top)};
}

bool SamePixels(const Surface& a, const Surface& b) {
    // A null data pointer never counts as shared, so two surfaces without pixels are not taken for
    // one.
    return a.data() != nullptr && a.data() == b.data();
}

}  // namespace

Point DeviceContext::SetViewportOrigin(int x, int y) {
    const Point previous = origin_;
    origin_ = Point{x, y};
    return previous;
}

Rect DeviceContext::DrawableArea() const {
    if (surface_ == nullptr) return {};
    // The clip is in device coordinates. Intersecting it with the surface bounds gives an empty
    // area when the clip lies off the surface.
    return clip_ ? clip_->Intersect(surface_->bounds()) : surface_->bounds();
}

Rect DeviceContext::GetClipBox() const {
    const Rect area = DrawableArea();
    // Subtracts the origin to turn the device area back into logical coordinates. Example: area
    // {0, 0, 640, 480} with origin (100, 50) gives {-100, -50, 540, 430}.
    return area.IsEmpty() ? Rect{} : area.Offset(-origin_.x, -origin_.y);
}

ColorRef DeviceContext::SetBkColor(ColorRef colour) {
    return std::exchange(bk_colour_, colour);
}
BackgroundMode DeviceContext::SetBkMode(BackgroundMode mode) {
    return std::exchange(bk_mode_, mode);
}
StretchMode DeviceContext::SetStretchMode(StretchMode mode) {
    return std::exchange(stretch_mode_, mode);
}
Pen DeviceContext::SelectPen(const Pen& pen) {
    return std::exchange(pen_, pen);
}

Point DeviceContext::MoveTo(int x, int y) {
    return std::exchange(position_, Point{x, y});
}

void DeviceContext::LineTo(int x, int y) {
    // The current position moves even when nothing is drawn (no surface, null pen, empty area), so
    // the next LineTo starts from (x, y).
    const Point from = std::exchange(position_, Point{x, y});
    if (surface_ == nullptr || pen_.style == PenStyle::Null) return;
    Access access(guard_, nullptr);
    const Rect area = DrawableArea();
    if (area.IsEmpty()) return;
    // 64-bit, because an int coordinate plus the origin can leave the int range; the rasterisers
    // take the wide values and clip them.
    const int64_t x0 = int64_t{from.x} + origin_.x;
    const int64_t y0 = int64_t{from.y} + origin_.y;
    const int64_t x1 = int64_t{x} + origin_.x;
    const int64_t y1 = int64_t{y} + origin_.y;
    const Pixel colour = PixelFromColorRef(pen_.colour);
    // A wide pen ignores the style pattern and the background mode.
    if (pen_.width > 1) {
        access.Changed(canvas_detail::DrawWideLine(*surface_, area, x0, y0, x1, y1, pen_.width, colour));
        return;
    }
    const PenPattern pattern = PatternOf(pen_.style);
    std::optional<Pixel> gap;
    // Only patterned pens have gaps, and those are painted only in opaque mode; with no gap colour
    // the rasteriser leaves gap pixels untouched.
    if (pattern.period > 1 && bk_mode_ == BackgroundMode::Opaque) gap = PixelFromColorRef(bk_colour_);
    access.Changed(canvas_detail::DrawThinLine(*surface_, area, x0, y0, x1, y1, pattern, colour, gap));
}

void DeviceContext::FillRect(const Rect& rect, ColorRef colour) {
    if (surface_ == nullptr || rect.IsEmpty()) return;
    Access access(guard_, nullptr);
    const Rect area = DrawableArea();
    // The rectangle is clipped in 64 bits. After clipping every edge lies inside the area, so the
    // casts to int below cannot wrap.
    const int64_t left = std::max<int64_t>(int64_t{rect.left} + origin_.x, area.left);
    const int64_t top = std::max<int64_t>(int64_t{rect.top} + origin_.y, area.top);
    const int64_t right = std::min<int64_t>(int64_t{rect.right} + origin_.x, area.right);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.bottom} + origin_.y, area.bottom);
    if (left >= right || top >= bottom) return;
    const Rect box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                   static_cast<int>(bottom)};
    const Pixel value = PixelFromColorRef(colour);
    // One row is filled pixel by pixel; the others are copies of it, which run at memory speed.
    Pixel* first = surface_->row(box.top) + box.left;
    std::fill_n(first, box.Width(), value);
    const size_t bytes = static_cast<size_t>(box.Width()) * sizeof(Pixel);
    for (int y = box.top + 1; y < box.bottom; ++y) std::memcpy(surface_->row(y) + box.left, first, bytes);
    access.Changed(box);
}

void DeviceContext::FillSolidRect(int x, int y, int width, int height, ColorRef colour) {
    // A non-positive size draws nothing and never reaches the far-edge arithmetic.
    if (width <= 0 || height <= 0) return;
    // Cut the far edge instead of letting x + width overflow.
    const auto far = [](int start, int extent) {
        // Example: x = INT32_MAX - 5 with width 100 gives INT32_MAX as the right edge; FillRect
        // then clips it to the drawable area.
        return static_cast<int>(std::min<int64_t>(int64_t{start} + extent, INT32_MAX));
    };
    FillRect(Rect{x, y, far(x, width), far(y, height)}, colour);
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                           RasterOp rop) {
    if (source.surface_ == nullptr) return false;
    // The source context's origin moves sx, sy into its device coordinates, in 64 bits; its clip
    // is not applied.
    return Blit(x, y, width, height, *source.surface_, source.guard_, int64_t{sx} + source.origin_.x,
                int64_t{sy} + source.origin_.y, rop);
}

bool DeviceContext::BitBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy,
                           RasterOp rop) {
    // A bare surface has no guard and no origin, so sx, sy are already device coordinates.
    return Blit(x, y, width, height, source, nullptr, sx, sy, rop);
}

bool DeviceContext::Blit(int x, int y, int width, int height, const Surface& source,
                         SurfaceGuard* source_guard, int64_t sx, int64_t sy, RasterOp rop) {
    // Only a missing destination surface or an unsupported raster operation fails; empty sizes
    // count as success with nothing drawn.
    if (surface_ == nullptr || !IsSupportedRasterOp(rop)) return false;
    if (width <= 0 || height <= 0) return true;
    Access access(guard_, source_guard);
    const BlitBox box = ClipBlit(DrawableArea(), int64_t{x} + origin_.x, int64_t{y} + origin_.y, width,
                                 height, source, sx, sy);
    if (box.empty()) return true;

    const ptrdiff_t d_stride = surface_->stride();
    const ptrdiff_t s_stride = source.stride();
    Pixel* d = surface_->row(box.y) + box.x;
    const Pixel* s = source.row(box.sy) + box.sx;
    const Rect read = Rect::FromSize(box.sx, box.sy, box.width, box.height);
    // The special handling below is needed only when both sides use the same pixel memory and the
    // source block overlaps the destination block.
    if (SamePixels(*surface_, source) && !box.dest().Intersect(read).IsEmpty()) {
        if (rop == kSrcCopy) {
            // Overlapping copy within one surface: rows in the order that reads each before it is written.
            const size_t bytes = static_cast<size_t>(box.width) * sizeof(Pixel);
            // When the destination lies below the source, rows go bottom-up so no source row is
            // overwritten before it is read. Example: for a shift down by one row, top-down order
            // would overwrite source row 1 while copying row 0. memmove handles the horizontal
            // overlap within a row.
            if (box.y > box.sy) {
                for (int row = box.height - 1; row >= 0; --row)
                    std::memmove(d + row * d_stride, s + row * s_stride, bytes);
            } else {
                for (int row = 0; row < box.height; ++row)
                    std::memmove(d + row * d_stride, s + row * s_stride, bytes);
            }
        } else {
            // Operations other than SRCCOPY read the destination as well, so row order alone is
            // not enough. The source block is first copied into a packed buffer (stride = width),
            // and the combine then reads only unchanged source pixels.
            std::vector<Pixel> copy(static_cast<size_t>(box.width) * static_cast<size_t>(box.height));
            canvas_detail::BlitBlock(copy.data(), box.width, s, s_stride, box.width, box.height, kSrcCopy);
            canvas_detail::BlitBlock(d, d_stride, copy.data(), box.width, box.width, box.height, rop);
        }
    } else {
        canvas_detail::BlitBlock(d, d_stride, s, s_stride, box.width, box.height, rop);
    }
    // The change is reported in device coordinates of this surface.
    access.Changed(box.dest());
    return true;
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sx,
                               int sy, int source_width, int source_height, RasterOp rop) {
    if (source.surface_ == nullptr) return false;
    return Stretch(x, y, width, height, *source.surface_, source.guard_, int64_t{sx} + source.origin_.x,
                   int64_t{sy} + source.origin_.y, source_width, source_height, rop);
}

bool DeviceContext::StretchBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy,
                               int source_width, int source_height, RasterOp rop) {
    return Stretch(x, y, width, height, source, nullptr, sx, sy, source_width, source_height, rop);
}

bool DeviceContext::Stretch(int x, int y, int width, int height, const Surface& source,
                            SurfaceGuard* source_guard, int64_t sx, int64_t sy, int source_width,
                            int source_height, RasterOp rop) {
    if (surface_ == nullptr || !IsSupportedRasterOp(rop)) return false;
    // Equal sizes become a plain blit with its overlap handling. This check comes before the size
    // check, and Blit treats non-positive sizes the same way.
    if (width == source_width && height == source_height) {
        return Blit(x, y, width, height, source, source_guard, sx, sy, rop);
    }
    // Any non-positive size draws nothing but counts as success; no size mirrors the image.
    if (width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0) return true;
    Access access(guard_, source_guard);
    // StretchPixels is given the drawable area and the source and clips to them itself; the
    // rectangle it returns is what gets reported as changed.
    access.Changed(canvas_detail::StretchPixels(*surface_, DrawableArea(), int64_t{x} + origin_.x,
                                                int64_t{y} + origin_.y, width, height, source, sx, sy,
                                                source_width, source_height, rop, stretch_mode_));
    return true;
}

bool DeviceContext::TransparentBlt(int x, int y, int width, int height, const DeviceContext& source, int sx,
                                   int sy, ColorRef key) {
    if (source.surface_ == nullptr) return false;
    return KeyedBlit(x, y, width, height, *source.surface_, source.guard_, int64_t{sx} + source.origin_.x,
                     int64_t{sy} + source.origin_.y, key);
}

bool DeviceContext::TransparentBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy,
                                   ColorRef key) {
    return KeyedBlit(x, y, width, height, source, nullptr, sx, sy, key);
}

bool DeviceContext::KeyedBlit(int x, int y, int width, int height, const Surface& source,
                              SurfaceGuard* source_guard, int64_t sx, int64_t sy, ColorRef key) {
    if (surface_ == nullptr) return false;
    if (width <= 0 || height <= 0) return true;
    Access access(guard_, source_guard);
    const BlitBox box = ClipBlit(DrawableArea(), int64_t{x} + origin_.x, int64_t{y} + origin_.y, width,
                                 height, source, sx, sy);
    if (box.empty()) return true;

    // Colour only: the unused top byte of a pixel is not compared.
    const Pixel key_rgb = PixelFromColorRef(key) & 0x00FFFFFFu;
    std::vector<Pixel> copy;
    const Pixel* s = source.row(box.sy) + box.sx;
    ptrdiff_t s_stride = source.stride();
    // Unlike Blit, any same-surface keyed blit copies the source block first, whether or not the
    // blocks overlap.
    if (SamePixels(*surface_, source)) {
        copy.resize(static_cast<size_t>(box.width) * static_cast<size_t>(box.height));
        canvas_detail::BlitBlock(copy.data(), box.width, s, s_stride, box.width, box.height, kSrcCopy);
        s = copy.data();
        s_stride = box.width;
    }
    Pixel* d = surface_->row(box.y) + box.x;
    const ptrdiff_t d_stride = surface_->stride();
    // The pointers move by one row per pass. After a copy, s_stride is the packed width.
    for (int row = 0; row < box.height; ++row, d += d_stride, s += s_stride) {
        for (int i = 0; i < box.width; ++i) {
            // The top byte is masked off on both sides. Pixels that match the key leave the
            // destination pixel as it was.
            if ((s[i] & 0x00FFFFFFu) != key_rgb) d[i] = s[i];
        }
    }
    access.Changed(box.dest());
    return true;
}

ColorRef DeviceContext::GetPixel(int x, int y) const {
    if (surface_ == nullptr) return kInvalidColorRef;
    // Held only as a reader, so the guard is locked but its Unlock is told nothing changed.
    Access access(nullptr, guard_);
    const int64_t dx = int64_t{x} + origin_.x;
    const int64_t dy = int64_t{y} + origin_.y;
    const Rect area = DrawableArea();
    // The bounds check runs on the 64-bit values, so the casts to int below cannot wrap.
    if (dx < area.left || dx >= area.right || dy < area.top || dy >= area.bottom) return kInvalidColorRef;
    return ColorRefFromPixel(surface_->at(static_cast<int>(dx), static_cast<int>(dy)));
}

ColorRef DeviceContext::SetPixel(int x, int y, ColorRef colour) {
    if (surface_ == nullptr) return kInvalidColorRef;
    Access access(guard_, nullptr);
    const int64_t dx = int64_t{x} + origin_.x;
    const int64_t dy = int64_t{y} + origin_.y;
    const Rect area = DrawableArea();
    if (dx < area.left || dx >= area.right || dy < area.top || dy >= area.bottom) return kInvalidColorRef;
    const auto px = static_cast<int>(dx);
    const auto py = static_cast<int>(dy);
    surface_->at(px, py) = PixelFromColorRef(colour);
    access.Changed(Rect{px, py, px + 1, py + 1});
    // Returns the colour as stored, converted back from the pixel, rather than the argument
    // itself.
    return ColorRefFromPixel(PixelFromColorRef(colour));
}

std::optional<Surface> DeviceContext::Capture(const Rect& rect) const {
    // A negative extent counts as 0. Example: {10, 10, 5, 20} gives width 0 and height 10, an
    // empty surface.
    const int64_t width = std::max<int64_t>(0, int64_t{rect.right} - rect.left);
    const int64_t height = std::max<int64_t>(0, int64_t{rect.bottom} - rect.top);
    // Sizes too large for a surface are refused before Create is asked.
    if (width > Surface::kMaxDimension || height > Surface::kMaxDimension) return std::nullopt;
    std::optional<Surface> out =
        Surface::Create(static_cast<int>(width), static_cast<int>(height), kBlackPixel);
    // With no surface, or an empty result, the black surface is returned without taking the guard.
    if (!out || surface_ == nullptr || out->empty()) return out;
    Access access(nullptr, guard_);
    // Reuses ClipBlit with the output as the area and this surface as the source. Only the overlap
    // with the surface is copied, and the rest stays black. Example: rect {-5, 0, 10, 10} with
    // origin (0, 0) copies to x 5 from source x 0, width 5.
    const BlitBox box = ClipBlit(out->bounds(), 0, 0, width, height, *surface_,
                                 int64_t{rect.left} + origin_.x, int64_t{rect.top} + origin_.y);
    if (!box.empty()) {
        canvas_detail::BlitBlock(out->row(box.y) + box.x, out->stride(), surface_->row(box.sy) + box.sx,
                                 surface_->stride(), box.width, box.height, kSrcCopy);
    }
    return out;
}

}  // namespace skenvara
