#include "make/install/web_prerequisites.h"

#include "platform/module/library_packages.h"
#include "platform/module/library_probe.h"
#include "platform/util/ruffle_location.h"

namespace skenvara {

namespace {
// What the screen saver's web module needs first; the package that holds it brings the rest.
constexpr char kWebEngineLibrary[] = "libQt6WebEngineWidgets.so.6";
}  // namespace

std::string MissingWebPrerequisites(const SceneMedia& media) {
    std::string lines;
    auto add = [&lines](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
    if (media.pages) {
        // Not knowing (no child process) says nothing: the installed saver's check tells later.
        const auto error = LibraryLoadError(kWebEngineLibrary);
        if (error && !error->empty()) add(MissingLine("pages and Flash movies", *error));
    }
    if (media.flash && !IsRuffleThere()) add(RuffleMissingLine());
    return lines;
}

}  // namespace skenvara
