#pragma once
// Whether the system's loader can load a shared library here, asked without letting the library into
// this program: the installer asks before it installs whether the system has what a scene needs beyond
// the libraries it carries.
#include <optional>
#include <string>
#include <vector>

namespace skenvara {

// Loads `soname` the way the system's loader would for a program (its search path, its dependencies) in a
// child process that ends at once: "" when it loads, else the loader's message, which names the missing
// library ("libfoo.so.1: cannot open shared object file: ..."). nullopt when the question cannot be asked
// (no child process). Call it while the program has one thread: the child forks from it.
std::optional<std::string> LibraryLoadError(const std::string& soname);

// What the system's loader would load for a program or shared library, by the names asked for.
struct LibraryTrace {
    std::vector<std::string> found;
    std::vector<std::string> not_found;
};

// The libraries that the system's loader `loader` (a program's interpreter) would load for the program or
// shared library at `path`, as it lists them when it traces instead of loading: every library it does not
// find at once, where starting the program or loading the library stops at the first. `library_path` is
// searched first (before LD_LIBRARY_PATH). nullopt when the loader cannot trace `path`. Any thread: the
// trace runs in a new process.
std::optional<LibraryTrace> TraceLibraries(const std::string& loader, const std::string& path,
                                           const std::string& library_path = {});

}  // namespace skenvara
