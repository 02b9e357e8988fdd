#pragma once
#include <sys/types.h>

namespace skenvara::test {

// Ends a child process the tests started: SIGTERM, up to `grace_ms` for it to exit, then SIGKILL; the
// child is reaped either way, so no zombie outlives the fixture.
void StopChild(pid_t pid, int grace_ms = 5000);

}  // namespace skenvara::test
