#pragma once
// The scene's picture object: a text in a font and colours, or an image file held in memory. It shows
// nothing by itself; Show, Move and Hide make it draw, move and vanish.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/referring_command.h"
#include "engine/painting/bitmap_maker.h"
#include "engine/painting/picture_budget.h"
#include "engine/records/display_param.h"
#include "engine/records/item_colour.h"
#include "platform/log_font.h"

namespace skenvara {

enum ImageSource : int32_t { kSourceNormal = 1, kSourceDesktop = 2, kSourceWallpaper = 3 };
enum Justification : int32_t { kJustifyLeft = 0, kJustifyCentre = 1, kJustifyRight = 2 };

class CSceneThread;
class DesktopPictureSource;

// Said when an image's bitmap cannot be made; the command is then skipped.
constexpr std::string_view kImageFailedMessage = "Image conversion failed, skipping this image";

// w x h scaled by one factor so that it fills W x H on the tighter side (enlarging as well as shrinking).
Size ScaleToFit(int w, int h, int W, int H);

class CImageText : public TargetCommand, public PictureKeeper {
public:
    static constexpr int kThumbWidth = 160;
    static constexpr int kThumbHeight = 120;
    static constexpr int kShortNameLength = 7;

    CImageText();

    void CopyFrom(const CCommand& other) override;
    void Save(ArchiveWriter& ar) const override;
    // Reads the layouts of every archive version.
    void Load(ArchiveReader& ar) override;
    bool Check() override;
    void Describe(std::string& out) const override;
    bool Execute(DeviceContext& dc, int& position, CSceneThread& player) override;
    // A new default item that makes thumbnails as this one does.
    std::unique_ptr<CCommand> CreateNew() const override;

    bool AcceptsDependent(int type) const override {
        return type == kCmdShow || type == kCmdMove || type == kCmdHide;
    }

    // The font, colours, background mode and alignment its text is rendered in.
    TextStyle text_style() const;
    // A text gives its first non-empty line (with `cut`, at most seven characters and "..."), an image
    // its display name; "?" when there is nothing to show.
    void AppendShortName(std::string& out, bool cut) const;
    // What is said when the text cannot become a bitmap: the text, cut to what a message shows (a few
    // lines, a few hundred characters, and "..."), then "\ntext bitmap cannot be made.".
    std::string TextFailedMessage() const;
    void FreeImageData();
    // Decodes the image bytes, keeps their size as the bitmap size and resamples them to the 160 x 120
    // thumbnail (aspect not kept). False, and no thumbnail, when the bytes do not decode.
    bool MakeThumbnail();
    // Whether Load makes the thumbnail of the image it reads: the builder's lists show one for every
    // image, so the builder's registry turns it on for the items it makes; the runtime has none.
    bool thumbnail_on_load() const { return thumbnail_on_load_; }
    void set_thumbnail_on_load(bool on) { thumbnail_on_load_ = on; }
    // The same from an image file (the bytes held are not touched); false, and no thumbnail, when the file
    // cannot be read or does not decode. Builder only.
    bool MakeThumbnail(const std::string& path);
    // Frees the image and holds the whole file in its place, named by its file name. False, with the
    // image freed, when the file cannot be read or is larger than the imaging layer takes.
    bool LoadImageFile(const std::string& path);
    // Writes to `path` a screen-sized JPEG (quality 100, progressive) of the desktop's background: the
    // desktop colour with the wallpaper (GetWallpaperSource) centred, tiled (with the item colour's raster
    // operation) or stretched over it; the plain colour when there is no usable wallpaper (after the
    // source's message, if it has one). The command itself is not changed. False only when the picture
    // cannot be made or written. Builder only.
    bool CaptureWallpaper(const std::string& path) const;

    bool IsText() const { return kind == 1; }
    bool IsShown() const { return shown; }
    // The size Check found (the rendered text's or the decoded image's).
    Size GetBitmapSize() const { return Size{bitmap_width, bitmap_height}; }
    bool RestoreAfterHide() const { return current_display.restore_after_hide != 0; }

    // Replaces a desktop or wallpaper picture by the one of this machine (from `pictures`, the player's
    // source) and makes it an ordinary picture; false when there is nothing to replace or no source.
    bool TakeDesktopPicture(DesktopPictureSource* pictures);

    // Drawing, on the player thread (image_text_draw.cpp).
    // The size the item is drawn at: the bitmap size, `screen` for a full-screen image (scaled to fit
    // when it keeps its aspect; `fitted` tells), or the explicit size.
    Size OutputSize(Size screen, bool* fitted = nullptr) const;
    // Any other effect than Random is kept; Random draws an id in 4..87 (seeded from `env`'s clocks) and
    // keeps it as the current one.
    int PickRandomEffect(int effect, const EngineEnvironment& env);
    // Puts the item on the window at the current display's position with its effect, or into `rect`
    // when given. False (after a message) when no bitmap can be made.
    bool Draw(DeviceContext& dc, CSceneThread& player, const Rect* rect = nullptr);
    // Fills the item's place (or the whole screen after an effect) with the window's background colour.
    void EraseImage(DeviceContext& dc, CSceneThread& player);
    // Letter by letter: draws the text up to and including the character at `position` (line breaks
    // skipped) and moves `position` past it. True while letters remain.
    bool DrawTextStep(DeviceContext& dc, CSceneThread& player, size_t& position);
    // The background under the picture, kept for Hide: the part of it that lies on the window, since
    // only that can come back (a picture far larger than the window keeps no more than the window).
    void SaveBackground(const DeviceContext& dc, int x, int y, Size size);
    void ReleaseBackground() { saved_background.reset(); }
    // Copies the saved background back at the saved-area position; false when none is kept.
    bool RestoreBackground(DeviceContext& dc);
    // Takes the picture out of the move's snapshot where it stands (`picture`, window coordinates): the
    // background saved under it goes there, or, when none was saved, `colour`.
    void UncoverInSnapshot(const Rect& picture, ColorRef colour);
    // One frame of a move from the current display to p's current position.
    void MoveStep(DeviceContext& dc, CDisplayParam& p, CSceneThread& player, Size size);
    // Lets go of the bitmap and scratch surfaces kept between draws; they are made again when needed.
    // A picture that failed stays failed for the play while its bytes and output size stay.
    void ReleasePictures() override;
    // What those hold, in bytes.
    size_t HeldPictureBytes() const;

    ColorRef text_colour = 0;
    ColorRef background_colour = 0xE0E0E0;
    LogFont font = DefaultLogFont();
    int32_t opaque = 1;
    int32_t kind = 0;  // 0 image, 1 text
    std::string text;
    std::string display_name;
    std::string url;  // absolute file URL used by the Internet files
    ByteBuffer image;
    int32_t source = kSourceNormal;
    std::vector<uint8_t> thumbnail;  // 160 x 120 x 3 in the builder, empty when there is none
    int32_t bitmap_width = 0, bitmap_height = 0;
    int32_t keep_aspect = 0, explicit_width = 0, explicit_height = 0, full_screen = 0;
    int32_t justification = kJustifyLeft;
    bool shown = false;
    CDisplayParam current_display;    // of the Show or Move that last drew it
    CDisplayParam previous_position;  // before the last move step
    CDisplayParam saved_area;         // where the background was saved
    CItemColour item_colour;

    // Not copied: the drawing state of one play.
    std::unique_ptr<CBitmapMaker> maker = std::make_unique<CBitmapMaker>();
    std::optional<Surface> saved_background;  // what was under the picture
    Point saved_offset;                       // where it lies from the saved area's corner
    std::optional<Surface> snapshot;          // the screen while a move runs

private:
    bool MakeThumbnailOf(std::span<const uint8_t> bytes);

    // A surface of exactly w x h, reusing the one kept in `slot` when it has that size already (a move
    // draws hundreds of frames of one size; fresh blocks would cost page faults every frame).
    static Surface& Scratch(std::optional<Surface>& slot, int w, int h);

    // The picture made from the image bytes at an output size, kept while the bytes and the size stay;
    // or the failure to make it, said once and remembered for as long within one play (the next play
    // tries again, and says so again).
    bool PictureKeyIs(Size out) const {
        return picture_bytes_ == image.data() && picture_size_ == image.size() && picture_out_ == out;
    }
    // Makes (or finds) the picture for `out`; null after a failure, which is reported once a play. The
    // player's stop ends the making.
    const Surface* Picture(Size out, CSceneThread& player);

    std::optional<Surface> picture_cache_;
    uint64_t picture_failed_in_ = 0;  // the play that failed to make it; 0 for none
    const uint8_t* picture_bytes_ = nullptr;
    size_t picture_size_ = 0;
    Size picture_out_{-1, -1};
    std::optional<Surface> work_scratch_;
    std::optional<Surface> frame_scratch_;
    bool thumbnail_on_load_ = false;
};

// The first `count` characters of a UTF-8 text (never cutting a character in half).
std::string Utf8Prefix(const std::string& text, size_t count);
size_t Utf8Length(const std::string& text);

}  // namespace skenvara
