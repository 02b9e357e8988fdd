#pragma once
// The icons a program carries in its slot, as the icon of its windows.
#include <QIcon>
#include <QImage>
#include <span>

#include "platform/slot/program_slot.h"

namespace skenvara {

// The icon image's pixels with their transparency; a null image when the bytes are no icon image.
QImage IconImageToQImage(std::span<const uint8_t> image);

// The slot's small and large icons in one icon; empty when neither decodes.
QIcon SlotWindowIcon(const SlotContents& slot);

}  // namespace skenvara
