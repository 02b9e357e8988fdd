/*
 * Finds the runtime and installer programs: an environment variable wins, then the named file
 * beside the running program, then fixed build-tree paths relative to that program's folder.
 */
#include "make/saver/program_finder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/util/path_util.h"

namespace skenvara {

std::string SelfFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not end the name with a zero byte, so the string is built from the returned
    // length n.
    if (n <= 0) return {};
    return GetFolderPart(std::string(buf, static_cast<size_t>(n)));
}

std::string FindMakeProgram(const char* variable, const std::string& name,
                            std::initializer_list<const char*> build_paths) {
    // An empty variable counts as unset and the search goes on.
    if (const char* env = std::getenv(variable); env && *env) return env;
    const std::string self = SelfFolder();
    if (self.empty()) return {};
    // SelfFolder keeps its trailing "/", so plain concatenation forms the path.
    if (FileExists(self + name)) return self + name;
    for (const char* rel : build_paths)
        if (FileExists(self + rel)) return self + rel;
    return {};
}

std::string FindRuntimeProgram() {
    return FindMakeProgram("SKENVARA_RUNTIME", "skenvara-runtime",
                           {"../../builder/app/skenvara-runtime", "../../runtime/app/skenvara-runtime"});
}

std::string FindInstallerProgram() {
    return FindMakeProgram("SKENVARA_INSTALLER", "skenvara-installer",
                           {"../../builder/app/skenvara-installer", "../../installer/skenvara-installer"});
}

}  // namespace skenvara
