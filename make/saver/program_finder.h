#pragma once
// Where the programs that made files are built from live: the runtime and the installer travel beside the
// program that makes files (the builder, skenvara-scene), or are found in the build tree.
#include <initializer_list>
#include <string>

namespace skenvara {

// The folder of the running program, with its trailing "/"; "" when it cannot be told.
std::string SelfFolder();

// A program named by the environment variable `variable`, else `name` beside the running program, else
// the first of `build_paths` (relative to the running program's folder) that exists; "" when none does.
std::string FindMakeProgram(const char* variable, const std::string& name,
                            std::initializer_list<const char*> build_paths);

// The runtime program (SKENVARA_RUNTIME, skenvara-runtime) and the installer program
// (SKENVARA_INSTALLER, skenvara-installer) for a program built two folders below the build tree's root:
// in the build tree the stripped copies beside the builder come first.
std::string FindRuntimeProgram();
std::string FindInstallerProgram();

}  // namespace skenvara
