#pragma once
// Whether two objects of a scene are the same object: the wizard defines each distinct object once and
// points every sequence that uses it at that one definition.
#include "engine/commands/image_text.h"
#include "engine/commands/media.h"

namespace skenvara {

// Same kind, text, colours, background mode, font, layout, source, URL and bytes: everything that
// changes what is drawn or where it is published from.
bool SameImageText(const CImageText& a, const CImageText& b);
// Same kind, display name, URL and bytes.
bool SameMedia(const CMedia& a, const CMedia& b);

}  // namespace skenvara
