#pragma once
// What an installed screen saver needs from the system beyond the libraries its installer carried: the
// system's loader is asked for the program and for each carried library, so that every library missing
// here is named at once (a program's start and a module's load stop at the first).
#include <optional>
#include <string>
#include <vector>

namespace skenvara {

// The libraries that the screen saver program at `saver` and the libraries carried for it in `folder`
// ("" when it has none) need and the system's loader does not find here, by file name, each once.
// nullopt when the loader cannot be asked.
std::optional<std::vector<std::string>> MissingSystemLibraries(const std::string& saver,
                                                               const std::string& folder);

}  // namespace skenvara
