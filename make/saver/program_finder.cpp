#include "make/saver/program_finder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/util/path_util.h"

namespace skenvara {

std::string SelfFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return GetFolderPart(std::string(buf, static_cast<size_t>(n)));
}

std::string FindProgram(const char* variable, const std::string& name, const std::string& build_path) {
    if (const char* env = std::getenv(variable); env && *env) return env;
    const std::string self = SelfFolder();
    if (self.empty()) return {};
    for (const std::string& rel : {name, build_path}) {
        const std::string candidate = self + rel;
        if (FileExists(candidate)) return candidate;
    }
    return {};
}

std::string FindRuntimeProgram() {
    return FindProgram("SKENVARA_RUNTIME", "skenvara-runtime", "../../runtime/app/skenvara-runtime");
}

std::string FindInstallerProgram() {
    return FindProgram("SKENVARA_INSTALLER", "skenvara-installer", "../../installer/skenvara-installer");
}

}  // namespace skenvara
