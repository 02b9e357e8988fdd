#pragma once
// Where the programs that made files are built from live: the runtime and the installer travel beside the
// program that makes files (the builder, skenvara-scene), or are found in the build tree.
#include <string>

namespace skenvara {

// The folder of the running program, with its trailing "/"; "" when it cannot be told.
std::string SelfFolder();

// A program named by the environment variable `variable`, else `name` beside the running program, else
// at `build_path` relative to the running program's folder; "" when none exists.
std::string FindProgram(const char* variable, const std::string& name, const std::string& build_path);

// The runtime program (SKENVARA_RUNTIME, skenvara-runtime) and the installer program
// (SKENVARA_INSTALLER, skenvara-installer) for a program built two folders below the build tree's root.
std::string FindRuntimeProgram();
std::string FindInstallerProgram();

}  // namespace skenvara
