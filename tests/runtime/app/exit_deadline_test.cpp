// The bounded end of the saver: when the moment passes, the process ends with the code the program had
// decided on, whatever the other threads are doing.
#include "runtime/app/exit_deadline.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace skenvara::test {
namespace {

// What the process waits in stands for a tear-down that does not end.
[[noreturn]] void WaitForever() {
    for (;;) ::pause();
}

TEST(ExitDeadlineDeathTest, EndsWithTheCodeTheProgramDecidedOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Armed with its thread made then, or made ahead (as the program does).
    for (const bool prepared : {false, true}) {
        for (int code : {0, 1}) {
            EXPECT_EXIT(
                {
                    ExitDeadline deadline;
                    if (prepared) deadline.Prepare();
                    deadline.SetExitCode(code);
                    deadline.Arm(10);
                    WaitForever();
                },
                ::testing::ExitedWithCode(code), "ending without waiting")
                << "code " << code << (prepared ? ", prepared" : "");
        }
    }
}

}  // namespace
}  // namespace skenvara::test
