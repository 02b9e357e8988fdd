#include "platform/util/ruffle_location.h"

#include <sys/stat.h>

#include <cstdlib>

namespace skenvara {

namespace {
// The npm prefix where scripts/install-deps puts Ruffle, and the version the Flash host is made for.
constexpr char kRuffleNpmPrefix[] = "/usr/local/share/skenvara/ruffle";
constexpr char kRuffleVersion[] = "0.6.0";
}  // namespace

std::string RuffleFolderPath() {
    const char* folder = std::getenv("SKENVARA_RUFFLE_DIR");
    if (folder && *folder) return folder;
    return std::string(kRuffleNpmPrefix) + "/node_modules/@ruffle-rs/ruffle";
}

bool IsRuffleThere() {
    struct stat st {};
    return ::stat((RuffleFolderPath() + "/ruffle.js").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RuffleMissingLine() {
    const std::string package = std::string("@ruffle-rs/ruffle@") + kRuffleVersion;
    const std::string line =
        "missing for Flash movies: Ruffle, whose ruffle.js must be in " + RuffleFolderPath();
    const char* folder = std::getenv("SKENVARA_RUFFLE_DIR");
    if (folder && *folder) return line + " (the files of the npm package " + package + ")";
    // The command on a line of its own, indented, so that it is copied whole.
    return line +
           "; to put it there, run as root (npm is in the Debian package npm):\n    npm install --prefix " +
           kRuffleNpmPrefix + " " + package;
}

}  // namespace skenvara
