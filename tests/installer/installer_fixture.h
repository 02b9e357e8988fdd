#pragma once
// Installer files made by the real maker from the sample scene, and the installer run as a process.
#include <string>
#include <vector>

#include "tests/runtime/app/saver_process.h"

namespace skenvara::test {

// Makes "<folder>/<name>.run" (and, when `scr` is set, the matching "<name>.scr") from the sample scene;
// returns the installer's path or "".
std::string MakeSampleInstaller(const std::string& folder, const std::string& name, bool scr = false);
// The same from the project file at `project`.
std::string MakeInstallerOf(const std::string& project, const std::string& folder, const std::string& name,
                            bool scr = false);

// Runs `argv` with `env` and returns its exit code, or -1 when it did not end within `timeout_ms` (an
// installer unpacks tens of megabytes of libraries: minutes under a sanitizer).
int RunToExit(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              int timeout_ms = 180000);
// The same, with what the program wrote (standard output and error) in `output`; `scratch` is a file
// the output passes through.
int RunAndRead(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const std::string& scratch, std::string* output, int timeout_ms = 180000);

}  // namespace skenvara::test
