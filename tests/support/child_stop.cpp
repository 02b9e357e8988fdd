/*
 * Stops a child with SIGTERM, polls every 5 ms for its exit, then SIGKILLs and reaps it.
 */
#include "tests/support/child_stop.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace skenvara::test {

void StopChild(pid_t pid, int grace_ms) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
    int status;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // A waitpid error means there is no such child to reap, so nothing is killed.
        if (r == pid || r < 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

}  // namespace skenvara::test
