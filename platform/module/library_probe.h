#pragma once
// Whether the system's loader can load a shared library here, asked without letting the library into
// this program: the installer asks before it installs whether the system has what a scene needs beyond
// the libraries it carries.
#include <optional>
#include <string>

namespace skenvara {

// Loads `soname` the way the system's loader would for a program (its search path, its dependencies) in a
// child process that ends at once: "" when it loads, else the loader's message, which names the missing
// library ("libfoo.so.1: cannot open shared object file: ..."). nullopt when the question cannot be asked
// (no child process). Call it while the program has one thread: the child forks from it.
std::optional<std::string> LibraryLoadError(const std::string& soname);

}  // namespace skenvara
