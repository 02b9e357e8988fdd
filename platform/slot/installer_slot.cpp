// The installer's slot: the icons of its window, as the build draws them (default_slot_art.inc, made by
// make_slot_art) until the make step puts the user's own in a copy.
#include "platform/slot/default_slot_art.inc"
#include "platform/slot/program_slot.h"

namespace skenvara {

namespace {

SKENVARA_PROGRAM_SLOT const InstallerSlot kInstallerSlot = {
    MakeSlotHeader(false),
    SKENVARA_DEFAULT_SMALL_ICON,
    SKENVARA_DEFAULT_LARGE_ICON,
};

}  // namespace

SlotContents OwnInstallerSlot() {
    return {{},
            ReadSlotPart(kInstallerSlot.small_icon, sizeof kInstallerSlot.small_icon),
            ReadSlotPart(kInstallerSlot.large_icon, sizeof kInstallerSlot.large_icon)};
}

}  // namespace skenvara
