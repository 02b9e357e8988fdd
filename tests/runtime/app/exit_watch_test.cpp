// The keys that the exit watch takes from the X server, as the saver's exit rules number them.
#include "runtime/app/exit_watch.h"

#include <gtest/gtest.h>

namespace skenvara::test {
namespace {

TEST(ExitWatchKeys, KeysymsTakeTheVirtualKeyOfTheirKey) {
    const struct {
        uint32_t keysym;
        int vk;
    } rows[] = {
        {'a', 'A'},     {'z', 'Z'}, {'Q', 'Q'}, {'0', '0'}, {'9', '9'}, {0xFF0D, 13},  // Return
        {0xFF8D, 13},                                                                  // the keypad's Enter
        {0xFF1B, 27},                                                                  // Escape
        {0x20, 32},                                                                    // space
        {0xFFBE, 112},                                                                 // F1
        {0xFFC1, 115},   // F4, which Alt makes the close key
        {0xFFC9, 123},   // F12
        {0xFFD5, 135},   // F24
        {0xFFE1, 0xFF},  // Shift: a key all the same
        {0xFFD6, 0xFF},  // past F24
        {0, 0xFF},       // a key without a symbol
    };
    for (const auto& row : rows) EXPECT_EQ(VirtualKeyOfKeysym(row.keysym), row.vk) << std::hex << row.keysym;
}

}  // namespace
}  // namespace skenvara::test
