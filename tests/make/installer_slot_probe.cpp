// A program with the installer's slot that prints it when run: what a patched installer program would
// show, for the tests of the icon patch.
#include <cstdio>

#include "platform/slot/program_slot.h"

int main() {
    return skenvara::PrintSlot(skenvara::OwnInstallerSlot(), stdout) ? 0 : 1;
}
