#pragma once
// Questions the programs ask about the system they run on. The classic desktop questions (which system
// generation, whether a particular browser or desktop mode is present) have fixed answers on Linux; the
// functions stay so that callers keep one path and the answers are written down in one place.

#include <string>

namespace skenvara {

// The system generation that callers compare against. 0 unknown, 1-2 the old consumer line, 3 the old
// business line, 4 and 5 the newest two generations.
enum VersionClass : int {
    kVersionClassUnknown = 0,
    kVersionClassConsumer = 1,
    kVersionClassConsumerLate = 2,
    kVersionClassBusinessOld = 3,
    kVersionClassModern = 4,
    kVersionClassModernLate = 5,
};

// Always kVersionClassModernLate. Linux is a current system: the generation above 4 picks the paths that
// assume a modern system (memory bitmaps for erasing, the screen locker checking passwords itself, the
// ordinary browser launcher) and none of the paths meant for generation 4 alone (such as waiting for the
// browser to close).
int GetWindowsVersionClass();

// Always false: there is no such browser, and the wallpaper is never a web desktop, on Linux.
bool IsInternetExplorerInstalled();
bool IsActiveDesktopOn();

// Nine numbers joined by commas that change when the machine does (page size, processors, processor
// family, model, stepping, ...): a stored calibration is measured again when they differ.
std::string MachineSignature();

}  // namespace skenvara
