#pragma once
// Helpers of the runtime program's process tests: a private Xvfb server, child processes with a clean
// environment, and screen saver files made from small scenes.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/item_colour.h"
#include "tests/support/local_server.h"
#include "tests/support/xvfb_server.h"

namespace skenvara::test {

// ScratchDir (a scratch folder removed at destruction) comes from the local-server helpers.

// Starts `argv` with `env` added to a minimal environment; returns the pid (or -1).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);
// Waits up to `timeout_ms` for `pid`; true with its wait status when it ended.
bool WaitFor(pid_t pid, int timeout_ms, int* status);
// Ends `pid` if still running and reaps it.
void KillAndReap(pid_t pid);

// A project holding one Cls of `colour`, written to `path`.
void WriteClsProject(const std::string& path, ColorRef colour);
// A project of a Cls of `colour` and a Url command that offers `url` for `key_mode`.
void WriteUrlProject(const std::string& path, ColorRef colour, const std::string& url, int key_mode);
// Makes "<folder>/<name>.scr" from `project` with `runtime` as the program; returns its path or "".
std::string MakeSaver(const std::string& runtime, const std::string& project, const std::string& folder,
                      const std::string& name, int type = 2);
// The same for a player type that updates from `url` (the script page's address).
std::string MakeWebSaver(const std::string& runtime, const std::string& project, const std::string& folder,
                         const std::string& name, int type, const std::string& url);

}  // namespace skenvara::test
