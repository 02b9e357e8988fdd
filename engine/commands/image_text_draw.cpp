// How an Image/Text item reaches the window: its bitmap is made by the bitmap maker and handed to the
// transition painter with its effect; letter by letter; erased; its background saved and restored; moved.
#include <algorithm>

#include "engine/base/notifier.h"
#include "engine/commands/image_text.h"
#include "engine/painting/effect_names.h"
#include "engine/painting/picture_budget.h"
#include "engine/painting/transition_painter.h"
#include "engine/player/desktop_pictures.h"
#include "engine/player/scene_thread.h"
#include "platform/imaging/pixel_image.h"
#include "platform/string_table.h"
#include "resources/string_ids.h"

namespace skenvara {

bool CImageText::TakeDesktopPicture(DesktopPictureSource* pictures) {
    if (IsText() || (source != kSourceDesktop && source != kSourceWallpaper)) return false;
    ByteBuffer bytes;
    std::string name;
    if (!pictures ||
        !pictures->GetPicture(source == kSourceDesktop ? DesktopPicture::Desktop : DesktopPicture::Wallpaper,
                              bytes, name))
        return false;
    image = std::move(bytes);
    display_name = name;
    // Once per command: from now on it is an ordinary picture.
    source = kSourceNormal;
    Size size;
    if (CBitmapMaker::GetImageSize(image, &size)) {
        bitmap_width = size.cx;
        bitmap_height = size.cy;
    }
    return true;
}

Surface& CImageText::Scratch(std::optional<Surface>& slot, int w, int h) {
    if (!slot || slot->width() != w || slot->height() != h) slot.emplace(w, h);
    return *slot;
}

Size ScaleToFit(int w, int h, int W, int H) {
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return Size{w, h};
    const double rx = static_cast<double>(w) / W;
    const double ry = static_cast<double>(h) / H;
    const double r = std::max(rx, ry);
    return Size{static_cast<int>(w / r), static_cast<int>(h / r)};
}

Size CImageText::OutputSize(Size screen, bool* fitted) const {
    if (fitted) *fitted = false;
    const Size bitmap = GetBitmapSize();
    if (IsText()) return bitmap;
    if (full_screen) {
        if (!keep_aspect) return screen;
        if (fitted) *fitted = true;
        return ScaleToFit(bitmap.cx, bitmap.cy, screen.cx, screen.cy);
    }
    if (explicit_width || explicit_height) return Size{explicit_width, explicit_height};
    return bitmap;
}

int CImageText::PickRandomEffect(int effect, const EngineEnvironment& env) {
    if (effect != kEffectRandom) return effect;
    const int id = PickRandomEffectId(env.TickCount(), env.SystemMilliseconds());
    current_display.effect = id;
    return id;
}

bool CImageText::Draw(DeviceContext& dc, CSceneThread& player, const Rect* rect) {
    // A screen saver shows the desktop and the wallpaper of the machine it runs on.
    if (player.flavour() == EngineFlavour::Runtime) TakeDesktopPicture(player.hosts().desktop_pictures);
    const EngineEnvironment& env = player.environment();
    const int effect = PickRandomEffect(current_display.effect, env);
    const Size display = env.DisplayResolution();
    const bool clips = effect > kEffectRandom && !EffectFadesWholePicture(effect);
    Point position{current_display.current_x, current_display.current_y};
    const bool letters = IsText() && current_display.letter_by_letter;

    // The text is rendered now (letter by letter, the step rendered its prefix already).
    if (IsText() && !letters && !maker->RenderText(text_style(), text)) {
        player.notifier().MessageBox(TextFailedMessage(), MessageIcon::Stop, MessageButtons::Ok);
        return false;
    }
    Size natural = IsText() ? maker->GetSize() : GetBitmapSize();
    Size out{0, 0};
    if (!IsText()) {
        const Size o = OutputSize(env.ScreenSize());
        if (full_screen || explicit_width || explicit_height) out = o;
    }

    Rect image_rect;
    Point offset{0, 0};
    auto place = [&](int w, int h) {
        image_rect = Rect{0, 0, w, h};
        if (clips) ClipImageToScreen(0, 0, w, h, position.x, position.y, &image_rect, &offset);
    };
    if (rect)
        image_rect = *rect;
    else
        place(out.cx ? out.cx : natural.cx, out.cy ? out.cy : natural.cy);

    std::optional<Surface> made;
    const Surface* picture = nullptr;
    if (IsText() && !opaque) {
        if (effect == kEffectNone) {
            const Point at = rect ? Point{rect->left, rect->top} : position;
            maker->DrawTransparent(dc, at.x, at.y, kTextKeyColour);
            shown = true;
            return true;
        }
        made = maker->CreateTransparentBitmap(dc, position.x, position.y, image_rect);
        if (made) offset = Point{0, 0};
    } else if (IsText()) {
        made = maker->CreateBitmap(nullptr, 0, 0);
    } else {
        picture = Picture(out, player);
        if (!picture) return false;
    }
    if (made) picture = &*made;
    if (!picture) {
        player.notifier().MessageBox(kImageFailedMessage, MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }

    const bool whole_display = effect == kEffectTile || effect == kEffectStretch;
    Surface& work_surface =
        Scratch(work_scratch_, whole_display ? std::max(display.cx, 1) : std::max(image_rect.Width(), 1),
                whole_display ? std::max(display.cy, 1) : std::max(image_rect.Height(), 1));
    DeviceContext work(&work_surface);
    Surface& picture_surface = const_cast<Surface&>(*picture);
    DeviceContext image_dc(&picture_surface);
    const ColorRef brush = item_colour.background == 1 ? player.window().GetColour() : item_colour.colour;

    CTransitionPainter painter(effect, display);
    painter.SetImage(&image_rect, brush, kSrcCopy);
    painter.SetDCs(&work, &image_dc);
    if (effect > kEffectRandom) {
        if (EffectFadesWholePicture(effect)) {
            painter.SetBitmap(picture);
            offset = Point{0, 0};
        }
        if (image_rect.Width() > 0 && image_rect.Height() > 0) {
            Point at = (IsText() && !opaque && clips) ? Point{image_rect.left, image_rect.top} : position;
            const int64_t speed = 1100 - int64_t(current_display.effect_speed);
            painter.RunTransition(dc, &player, &at, static_cast<int>(std::clamp<int64_t>(speed, 0, 100000)),
                                  offset.x, offset.y);
        }
    } else {
        painter.DrawBackground();
        painter.BlitImage(dc, rect, &position);
    }
    shown = true;
    player.picture_budget().Drawn(*this, HeldPictureBytes());
    return true;
}

const Surface* CImageText::Picture(Size out, CSceneThread& player) {
    const uint64_t play = player.play_id();
    if (PictureKeyIs(out)) {
        if (picture_cache_) return &*picture_cache_;
        if (picture_failed_in_ == play) return nullptr;
    }
    picture_cache_.reset();
    picture_bytes_ = image.data();
    picture_size_ = image.size();
    picture_out_ = out;
    // A size that no bitmap may have, or a bitmap larger than one picture may take, is refused before the
    // bytes are decoded; a picture of unknown size is held to the same by the decoder.
    const Size shown_size{out.cx ? out.cx : bitmap_width, out.cy ? out.cy : bitmap_height};
    const bool known = shown_size.cx > 0 && shown_size.cy > 0;
    ReadOptions limits;
    limits.max_decoded_pixels = kPictureBudgetPixels;
    if (!known || (CheckImageSize(shown_size.cx, shown_size.cy, limits, "picture") &&
                   CheckDecodedSize(shown_size.cx, shown_size.cy, limits, "picture"))) {
        maker->set_cancel(CancelOn(player.stop_event()));
        picture_cache_ = maker->CreateBitmapFromMemory(image, nullptr, out.cx, out.cy);
        maker->set_cancel({});
    }
    picture_failed_in_ = picture_cache_ ? 0 : play;
    if (!picture_cache_) {
        // A stop ends the decoding half way: the play ends, and the picture is not at fault.
        if (!player.StopRequested())
            player.notifier().MessageBox(kImageFailedMessage, MessageIcon::Exclamation, MessageButtons::Ok);
        return nullptr;
    }
    return &*picture_cache_;
}

void CImageText::ReleasePictures() {
    picture_cache_.reset();
    work_scratch_.reset();
    frame_scratch_.reset();
}

size_t CImageText::HeldPictureBytes() const {
    size_t bytes = 0;
    for (const std::optional<Surface>* s : {&picture_cache_, &work_scratch_, &frame_scratch_})
        if (*s) bytes += size_t((*s)->height()) * (*s)->stride_bytes();
    return bytes;
}

void CImageText::EraseImage(DeviceContext& dc, CSceneThread& player) {
    const ColorRef colour = player.window().GetColour();
    if (current_display.effect != kEffectNone) {
        const Size screen = player.environment().ScreenSize();
        dc.FillRect(Rect{0, 0, screen.cx, screen.cy}, colour);
    } else {
        dc.FillRect(Rect{current_display.current_x, current_display.current_y,
                         current_display.current_x + bitmap_width, current_display.current_y + bitmap_height},
                    colour);
    }
    shown = false;
}

namespace {

// The parts of `a` outside `b`: up to four rectangles (bands above and below b, then left and right of it).
int SubtractRect(const Rect& a, const Rect& b, Rect out[4]) {
    const Rect cut = a.Intersect(b);
    if (cut.IsEmpty()) {
        out[0] = a;
        return 1;
    }
    int n = 0;
    if (a.top < cut.top) out[n++] = Rect{a.left, a.top, a.right, cut.top};
    if (cut.bottom < a.bottom) out[n++] = Rect{a.left, cut.bottom, a.right, a.bottom};
    if (a.left < cut.left) out[n++] = Rect{a.left, cut.top, cut.left, cut.bottom};
    if (cut.right < a.right) out[n++] = Rect{cut.right, cut.top, a.right, cut.bottom};
    return n;
}

// The byte length of the UTF-8 character that starts at text[i] (1 for a stray continuation byte).
size_t CharLength(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, text.size() - i);
}

}  // namespace

bool CImageText::DrawTextStep(DeviceContext& dc, CSceneThread& player, size_t& position) {
    while (position < text.size() && (text[position] == '\n' || text[position] == '\r')) ++position;
    std::string prefix;
    if (position < text.size()) {
        position += CharLength(text, position);
        prefix = text.substr(0, position);
    }
    Size full;
    if (!CBitmapMaker::MeasureText(text_style(), text, &full)) return false;
    const int full_width = full.cx;
    if (prefix.empty() || !maker->RenderText(text_style(), prefix)) return false;
    const Size part = maker->GetSize();
    bool drawn;
    if (justification == kJustifyLeft) {
        drawn = Draw(dc, player);
    } else {
        const int x = current_display.current_x +
                      (justification == kJustifyCentre ? (full_width - part.cx) / 2 : full_width - part.cx);
        const Rect rect{x, current_display.current_y, x + part.cx, current_display.current_y + part.cy};
        // A shifted prefix would leave traces of the one before it on a transparent text.
        if (!opaque) RestoreBackground(dc);
        drawn = Draw(dc, player, &rect);
    }
    return drawn && position < text.size();
}

void CImageText::SaveBackground(const DeviceContext& dc, int x, int y, Size size) {
    const Rect area =
        Rect{x, y, x + std::max(size.cx, 0), y + std::max(size.cy, 0)}.Intersect(dc.GetClipBox());
    saved_offset = area.IsEmpty() ? Point{0, 0} : Point{area.left - x, area.top - y};
    saved_background = dc.Capture(area);
}

bool CImageText::RestoreBackground(DeviceContext& dc) {
    if (!saved_background) return false;
    dc.BitBlt(saved_area.current_x + saved_offset.x, saved_area.current_y + saved_offset.y,
              saved_background->width(), saved_background->height(), *saved_background, 0, 0, kSrcCopy);
    return true;
}

void CImageText::UncoverInSnapshot(const Rect& picture, ColorRef colour) {
    if (!snapshot) return;
    DeviceContext dc(&*snapshot);
    if (saved_background)
        dc.BitBlt(saved_area.current_x, saved_area.current_y, saved_background->width(),
                  saved_background->height(), *saved_background, 0, 0, kSrcCopy);
    else
        dc.FillRect(picture, colour);
}

void CImageText::MoveStep(DeviceContext& dc, CDisplayParam& p, CSceneThread& player, Size size) {
    const Rect old_rect{current_display.current_x, current_display.current_y,
                        current_display.current_x + size.cx, current_display.current_y + size.cy};
    const Rect new_rect{p.current_x, p.current_y, p.current_x + size.cx, p.current_y + size.cy};
    const Rect overlap = old_rect.Intersect(new_rect);
    if (!overlap.IsEmpty() && snapshot) {
        // Compose the frame off screen over the union and put it on the window in one copy.
        // Only what lies on the window is composed: a picture larger than the screen would otherwise
        // need a frame larger than itself.
        const Rect u =
            Rect{std::min(old_rect.left, new_rect.left), std::min(old_rect.top, new_rect.top),
                 std::max(old_rect.right, new_rect.right), std::max(old_rect.bottom, new_rect.bottom)}
                .Intersect(dc.GetClipBox());
        Surface& frame = Scratch(frame_scratch_, u.Width(), u.Height());
        DeviceContext off(&frame);
        off.SetViewportOrigin(-u.left, -u.top);
        // The parts of the union in neither rectangle come from the window as they are.
        Rect outside_old[4], outside_both[4];
        const int pieces = SubtractRect(u, old_rect, outside_old);
        for (int i = 0; i < pieces; ++i) {
            const int n = SubtractRect(outside_old[i], new_rect, outside_both);
            for (int k = 0; k < n; ++k) {
                const Rect& r = outside_both[k];
                off.BitBlt(r.left, r.top, r.Width(), r.Height(), dc, r.left, r.top, kSrcCopy);
            }
        }
        const ColorRef colour = player.window().GetColour();
        // A picture without an effect is copied over the whole of its new place: the background is
        // needed only where the picture was and is no longer.
        const bool covers_new = !IsText() && p.effect == kEffectNone;
        if (covers_new) {
            Rect uncovered[4];
            const int n = SubtractRect(old_rect, new_rect, uncovered);
            for (int i = 0; i < n; ++i) {
                const Rect& r = uncovered[i];
                if (p.keep_background)
                    off.BitBlt(r.left, r.top, r.Width(), r.Height(), *snapshot, r.left, r.top, kSrcCopy);
                else
                    off.FillRect(r, colour);
            }
        } else if ((IsText() && !opaque) || p.keep_background) {
            off.BitBlt(old_rect.left, old_rect.top, size.cx, size.cy, *snapshot, old_rect.left, old_rect.top,
                       kSrcCopy);
        } else {
            off.FillRect(old_rect, colour);
        }
        current_display.CopyFrom(p);
        // A picture that cannot be drawn leaves the background colour, never what the frame held before.
        if (!Draw(off, player, &new_rect) && covers_new) off.FillRect(new_rect, colour);
        dc.BitBlt(u.left, u.top, u.Width(), u.Height(), frame, 0, 0, kSrcCopy);
    } else {
        EraseImage(dc, player);
        current_display.CopyFrom(p);
        Draw(dc, player);
    }
    previous_position.CopyFrom(current_display);
    current_display.CopyFrom(p);
}

}  // namespace skenvara
