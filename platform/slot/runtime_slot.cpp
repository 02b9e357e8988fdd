// The runtime's slot: the logo of its preview and the icons of its windows, as the build draws them
// (default_slot_art.inc, made by make_slot_art) until the make step puts the user's own in a copy.
#include "platform/slot/default_slot_art.inc"
#include "platform/slot/program_slot.h"

namespace skenvara {

namespace {

SKENVARA_PROGRAM_SLOT const RuntimeSlot kRuntimeSlot = {
    MakeSlotHeader(true),
    SKENVARA_DEFAULT_LOGO,
    SKENVARA_DEFAULT_SMALL_ICON,
    SKENVARA_DEFAULT_LARGE_ICON,
};

}  // namespace

SlotContents OwnRuntimeSlot() {
    return {ReadSlotPart(kRuntimeSlot.logo, sizeof kRuntimeSlot.logo),
            ReadSlotPart(kRuntimeSlot.small_icon, sizeof kRuntimeSlot.small_icon),
            ReadSlotPart(kRuntimeSlot.large_icon, sizeof kRuntimeSlot.large_icon)};
}

}  // namespace skenvara
