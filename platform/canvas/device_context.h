#pragma once
// A device context: drawing state (origin, clip, pen, background and text colours, stretch mode) over a
// Surface that it does not own. It offers the drawing the scene player and the transition effects do:
// solid fills, blits with the SRCCOPY, SRCPAINT and SRCAND raster operations, stretching, colour-keyed
// blits, one-pixel styled lines and wide lines, and reading pixels back.
//
// Coordinates are logical: device = logical + viewport origin. Every operation translates, intersects
// with the clip rectangle and the surface (and, for blits, with the source surface at the same time), and
// returns at once when nothing is left. Sizes <= 0 draw nothing; nothing is ever mirrored.
//
// A device context is used by one thread at a time. When several threads share a surface (the window's
// back buffer, drawn by the player and shown by the window) each context on it is given the same
// SurfaceGuard, which every operation holds while it touches the pixels.
#include <cstdint>
#include <optional>

#include "platform/canvas/colour.h"
#include "platform/canvas/geometry.h"
#include "platform/canvas/pen.h"
#include "platform/canvas/raster_op.h"
#include "platform/canvas/stretch.h"
#include "platform/canvas/surface.h"

namespace skenvara {

class SurfaceGuard {
public:
    virtual ~SurfaceGuard() = default;
    virtual void Lock() = 0;
    // changed: the device rectangle whose pixels may differ now; empty when the operation only read or
    // drew nothing. Called before the lock is released, so it must not draw on the surface.
    virtual void Unlock(const Rect& changed) = 0;
    // Asked with the guard held, by a holder that keeps the guard across many operations and reports
    // what they changed together: whether the owner wants that report now (another thread waits for the
    // guard, or for news of a change), rather than at the holder's next chance.
    virtual bool Wanted() const { return true; }
};

// How the gaps of a one-pixel styled pen are drawn: in the background colour, or not at all.
enum class BackgroundMode {
    Transparent = 1,
    Opaque = 2,
};

class DeviceContext {
public:
    DeviceContext() = default;
    explicit DeviceContext(Surface* surface, SurfaceGuard* guard = nullptr)
        : surface_(surface), guard_(guard) {}

    // Surface and guard are not owned. A context without a surface draws nothing and reads nothing.
    Surface* surface() const { return surface_; }
    void SetGuard(SurfaceGuard* guard) { guard_ = guard; }
    SurfaceGuard* guard() const { return guard_; }

    // Returns the previous origin.
    Point SetViewportOrigin(int x, int y);
    Point GetViewportOrigin() const { return origin_; }
    // The clip rectangle is in device coordinates; without one the whole surface is drawable.
    void SetClipRect(const Rect& device_rect) { clip_ = device_rect; }
    // The drawable part of the surface, in logical coordinates (empty without a surface).
    Rect GetClipBox() const;

    // Defaults as on Windows: white background, opaque, black text, black one-pixel solid pen.
    ColorRef SetBkColor(ColorRef colour);
    BackgroundMode SetBkMode(BackgroundMode mode);
    StretchMode SetStretchMode(StretchMode mode);

    // Returns the pen that was selected, so that the caller can put it back.
    Pen SelectPen(const Pen& pen);
    const Pen& GetPen() const { return pen_; }

    // Returns the previous current position.
    Point MoveTo(int x, int y);
    Point GetCurrentPosition() const { return position_; }
    // Draws from the current position to (x, y) with the selected pen and makes (x, y) current.
    // A pen of width 0 or 1 draws one pixel per step of the longer axis, Bresenham, leaving out the end
    // point; its style pattern starts afresh with each line, and its gaps take the background colour when
    // the background mode is opaque. A wider pen draws solid, whatever its style, with round ends. The
    // null pen draws nothing; a style number outside the known ones draws solid.
    void LineTo(int x, int y);

    void FillRect(const Rect& rect, ColorRef colour);
    void FillSolidRect(int x, int y, int width, int height, ColorRef colour);

    // Combines width x height pixels from (sx, sy) of the source (a context: its origin applies, its clip
    // does not; or a surface) into (x, y). Only pixels inside both the source surface and this context's
    // drawable area change. false for an unsupported raster operation or no surface on either side.
    bool BitBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                RasterOp rop);
    bool BitBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy, RasterOp rop);

    // Scales the source rectangle onto the destination rectangle by the stretch mode. Destination pixels
    // whose centre maps outside the source surface are left alone.
    bool StretchBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                    int source_width, int source_height, RasterOp rop);
    bool StretchBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy,
                    int source_width, int source_height, RasterOp rop);

    // Copies like BitBlt with SRCCOPY, except the source pixels of the key colour.
    bool TransparentBlt(int x, int y, int width, int height, const DeviceContext& source, int sx, int sy,
                        ColorRef key);
    bool TransparentBlt(int x, int y, int width, int height, const Surface& source, int sx, int sy,
                        ColorRef key);

    // kInvalidColorRef outside the drawable area.
    ColorRef GetPixel(int x, int y) const;
    // Returns the colour set, or kInvalidColorRef when the point is outside the drawable area.
    ColorRef SetPixel(int x, int y, ColorRef colour);
    // A copy of a rectangle of the surface (the clip does not apply); parts outside the surface are
    // black. nullopt when the size is out of bounds for a surface (see Surface::Create).
    std::optional<Surface> Capture(const Rect& rect) const;

private:
    Rect DrawableArea() const;
    // Source coordinates here are device coordinates of the source surface.
    bool Blit(int x, int y, int width, int height, const Surface& source, SurfaceGuard* source_guard,
              int64_t sx, int64_t sy, RasterOp rop);
    bool Stretch(int x, int y, int width, int height, const Surface& source, SurfaceGuard* source_guard,
                 int64_t sx, int64_t sy, int source_width, int source_height, RasterOp rop);
    bool KeyedBlit(int x, int y, int width, int height, const Surface& source, SurfaceGuard* source_guard,
                   int64_t sx, int64_t sy, ColorRef key);

    Surface* surface_ = nullptr;
    SurfaceGuard* guard_ = nullptr;
    Point origin_;
    std::optional<Rect> clip_;
    ColorRef bk_colour_ = 0xFFFFFF;
    BackgroundMode bk_mode_ = BackgroundMode::Opaque;
    StretchMode stretch_mode_ = StretchMode::Nearest;
    Pen pen_;
    Point position_;
};

}  // namespace skenvara
