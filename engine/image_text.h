#pragma once
// The scene's picture object: a text in a font and colours, or an image file held in memory. It shows
// nothing by itself; Show, Move and Hide make it draw, move and vanish.
#include <vector>

#include "engine/display_param.h"
#include "engine/item_colour.h"
#include "engine/referring_command.h"
#include "platform/log_font.h"

namespace skenvara {

enum ImageSource : int32_t { kSourceNormal = 1, kSourceDesktop = 2, kSourceWallpaper = 3 };
enum Justification : int32_t { kJustifyLeft = 0, kJustifyCentre = 1, kJustifyRight = 2 };

class CImageText : public CTargetCommand {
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
    std::unique_ptr<CCommand> CreateNew() const override { return std::make_unique<CImageText>(); }

    bool AcceptsDependent(int type) const override {
        return type == kCmdShow || type == kCmdMove || type == kCmdHide;
    }

    // A text gives its first non-empty line (with `cut`, at most seven characters and "..."), an image
    // its display name; "?" when there is nothing to show.
    void AppendShortName(std::string& out, bool cut) const;
    void FreeImageData();

    bool IsText() const { return kind == 1; }
    bool IsShown() const { return shown; }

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
    CDisplayParam current_display;   // of the Show or Move that last drew it
    CDisplayParam previous_position; // before the last move step
    CDisplayParam saved_area;        // where the background was saved
    CItemColour item_colour;
};

// The first `count` characters of a UTF-8 text (never cutting a character in half).
std::string Utf8Prefix(const std::string& text, size_t count);
size_t Utf8Length(const std::string& text);

}  // namespace skenvara
