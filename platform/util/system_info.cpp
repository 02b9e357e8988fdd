#include "platform/util/system_info.h"

namespace skenvara {

int GetWindowsVersionClass() {
    return kVersionClassModernLate;
}

bool IsInternetExplorerInstalled() {
    return false;
}

bool IsActiveDesktopOn() {
    return false;
}

}  // namespace skenvara
