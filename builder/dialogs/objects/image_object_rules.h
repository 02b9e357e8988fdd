#pragma once
// The Image/Text dialog's rules, free of widgets: which controls an image or a text enables, and how the
// resize fields are checked and stored.
#include <string>

#include "builder/dialogs/common/field_values.h"

namespace skenvara {

struct ImageDialogState {
    bool text_mode = false;
    bool text_empty = true;
    bool opaque = false;     // "&Your" chosen
    int source = 1;          // 1 file, 2 desktop, 3 wallpaper
    bool has_image = false;  // image bytes are held
    bool full_screen = false;
};

// What is enabled. The two URL groups stand for their label, "http://" and field together.
struct ImageDialogControls {
    bool font, text, background, colour;
    bool display_name, desktop, wallpaper, set_image, resize, full_screen, keep_aspect;
    bool image_url, text_url;
    bool operator==(const ImageDialogControls&) const = default;
};

// Text mode: the text, its font and background (the colour only for "&Your"), and its URL once there is
// text. Image mode: the picture's buttons and sizes, and its URL only for a picture read from a file (a
// snapshot has no address of its own). Full screen leaves the explicit size to the screen and offers the
// aspect instead.
ImageDialogControls ImageDialogRule(const ImageDialogState& state);

// The resize fields read on OK. 0 x 0 means "natural size"; any other size must have both sides in
// 1..kMaxImageSide, since a side of 0 or less cannot be drawn. `bad_height` tells which field to put the
// focus on after a refusal.
struct ResizeResult {
    FieldResult<int> width, height;
    bool bad_height = false;
    bool ok() const { return width.ok() && height.ok(); }
    const std::string& error() const { return width.ok() ? height.error : width.error; }
};
ResizeResult ReadResizeFields(std::string_view width, std::string_view height);

}  // namespace skenvara
