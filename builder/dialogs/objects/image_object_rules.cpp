/*
 * Works out which Image/Text dialog controls are enabled from a plain state record, and checks the
 * two resize fields, without touching any widget.
 */
#include "builder/dialogs/objects/image_object_rules.h"

#include <climits>

#include "platform/imaging/pixel_image.h"

namespace skenvara {

ImageDialogControls ImageDialogRule(const ImageDialogState& s) {
    const bool text = s.text_mode, image = !s.text_mode;
    return {
        .font = text,
        .text = text,
        .background = text,
        .colour = text && s.opaque,
        .display_name = image,
        .desktop = image,
        .wallpaper = image,
        .set_image = image,
        .resize = image && !s.full_screen,
        .full_screen = image,
        .keep_aspect = image && s.full_screen,
        .image_url = image && s.has_image && s.source == 1,
        .text_url = text && !s.text_empty,
    };
}

ResizeResult ReadResizeFields(std::string_view width, std::string_view height) {
    // The first pass accepts any integer, so text that is not a number fails here; when the width
    // fails, bad_height is false and the focus goes to the width.
    ResizeResult r{ReadIntegerField(width, INT_MIN, INT_MAX), ReadIntegerField(height, INT_MIN, INT_MAX)};
    if (!r.width.ok() || !r.height.ok()) {
        r.bad_height = r.width.ok();
        return r;
    }
    // Both sides 0 means natural size and skips the range check.
    if (*r.width.value == 0 && *r.height.value == 0) return r;
    // Any other pair is read again in 1..kMaxImageSide, width first; e.g. 0 x 50 fails on the
    // width, so the height keeps its first, passing result.
    r.width = ReadIntegerField(width, 1, kMaxImageSide);
    if (r.width.ok()) {
        r.height = ReadIntegerField(height, 1, kMaxImageSide);
        r.bad_height = !r.height.ok();
    }
    return r;
}

}  // namespace skenvara
