/*
 * Decides whether this process must not start the web engine. That is so only when it runs as
 * root, by real or effective user, and neither environment opt-out is present.
 */
#include "web/web_engine_refusal.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace skenvara {

namespace {
// Splits the value on spaces, tabs and newlines and looks for the exact token: "--a --no-sandbox"
// matches, "--no-sandboxed" does not.
bool HasNoSandboxFlag(std::string_view flags) {
    while (!flags.empty()) {
        const size_t start = flags.find_first_not_of(" \t\n");
        if (start == std::string_view::npos) break;
        flags.remove_prefix(start);
        const size_t end = flags.find_first_of(" \t\n");
        // With end at npos, substr takes the rest, so the last token is checked too.
        if (flags.substr(0, end) == "--no-sandbox") return true;
        if (end == std::string_view::npos) break;
        flags.remove_prefix(end);
    }
    return false;
}
}  // namespace

bool WebEngineRefused(bool root, const char* disable_sandbox, const char* chromium_flags) {
    if (!root) return false;
    // An empty value is taken as unset: only a plain opt-out lets the engine start as root.
    if (disable_sandbox && *disable_sandbox) return false;
    // Unset flags, or flags without the token, leave root refused.
    return !(chromium_flags && HasNoSandboxFlag(chromium_flags));
}

bool WebEngineRefusedHere() {
    return WebEngineRefused(::getuid() == 0 || ::geteuid() == 0, std::getenv("QTWEBENGINE_DISABLE_SANDBOX"),
                            std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"));
}

}  // namespace skenvara
