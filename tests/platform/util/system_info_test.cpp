#include "platform/util/system_info.h"

#include <gtest/gtest.h>

namespace skenvara {
namespace {

// Linux answers the desktop questions once and for all, so that the callers take the modern paths: a
// generation above 4 (memory bitmaps for erasing, the locker checking passwords itself, no waiting for
// the browser) and neither the old browser nor a web desktop.
TEST(SystemInfo, FixedAnswersPickTheModernPaths) {
    EXPECT_EQ(GetWindowsVersionClass(), kVersionClassModernLate);
    EXPECT_FALSE(IsInternetExplorerInstalled());
    EXPECT_FALSE(IsActiveDesktopOn());
}

}  // namespace
}  // namespace skenvara
