/*
 * Compares scene objects field by field with ==. Two objects match only when every listed field is
 * equal, and fields not listed here never affect the result.
 */
#include "builder/wizard/object_match.h"

namespace skenvara {

// An image and a text with equal fields but a different kind never match.
bool SameImageText(const CImageText& a, const CImageText& b) {
    return a.kind == b.kind && a.text == b.text && a.display_name == b.display_name &&
           a.text_colour == b.text_colour && a.background_colour == b.background_colour &&
           a.opaque == b.opaque && a.font == b.font && a.justification == b.justification &&
           a.source == b.source && a.keep_aspect == b.keep_aspect && a.explicit_width == b.explicit_width &&
           a.explicit_height == b.explicit_height && a.full_screen == b.full_screen && a.url == b.url &&
           a.image == b.image;
}

bool SameMedia(const CMedia& a, const CMedia& b) {
    return a.kind == b.kind && a.display_name == b.display_name && a.url == b.url && a.data == b.data;
}

}  // namespace skenvara
