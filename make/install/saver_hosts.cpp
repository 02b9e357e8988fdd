#include "make/install/saver_hosts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "make/install/xscreensaver_file.h"
#include "platform/string_table.h"
#include "platform/util/browser.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

// A process's environment as it was started, one "NAME=value" entry each; empty where the file cannot be
// read (another user's process, or one that has ended).
std::vector<std::string> StartEnvironment(const std::string& folder) {
    std::ifstream file(folder + "/environ", std::ios::binary);
    std::vector<std::string> entries;
    for (std::string entry; std::getline(file, entry, '\0');) entries.push_back(std::move(entry));
    return entries;
}

std::optional<std::string> ValueIn(const std::vector<std::string>& entries, std::string_view key) {
    for (const std::string& entry : entries)
        if (entry.size() > key.size() && entry.compare(0, key.size(), key) == 0 && entry[key.size()] == '=')
            return entry.substr(key.size() + 1);
    return std::nullopt;
}

std::optional<std::string> OwnValue(const char* key) {
    const char* value = std::getenv(key);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Whether a process of this user runs the program `name` (its command name, as the kernel keeps it) for
// this session: an xscreensaver daemon reads its settings from its own HOME and shows savers on its own
// DISPLAY, so one started for another home or display does not show what is installed here. A process
// whose environment cannot be read counts as one of this session.
bool SessionProcessRuns(const std::string& name) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    const uid_t uid = ::getuid();
    const std::optional<std::string> home = OwnValue("HOME");
    const std::optional<std::string> display = OwnValue("DISPLAY");
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != uid) continue;
        // The kernel gives the file no size: read as a stream.
        std::ifstream comm(folder + "/comm");
        std::string line;
        if (!std::getline(comm, line) || line != name) continue;
        const std::vector<std::string> environment = StartEnvironment(folder);
        if (!environment.empty() &&
            (ValueIn(environment, "HOME") != home || ValueIn(environment, "DISPLAY") != display))
            continue;
        found = true;
        break;
    }
    ::closedir(proc);
    return found;
}

}  // namespace

std::string MateSaverPath(const std::string& saver_path) {
    return std::string(kMateSaverFolder) + "/" + GetFileNamePart(saver_path);
}

ScreenSaverHosts FindScreenSaverHosts(const std::string& saver_path) {
    ScreenSaverHosts hosts;
    hosts.xscreensaver = !FindExecutableOnPath("xscreensaver").empty();
    hosts.xscreensaver_running = hosts.xscreensaver && SessionProcessRuns("xscreensaver");
    hosts.mate = !FindExecutableOnPath("mate-screensaver").empty();
    // A symbolic link, as the command given below makes: a copy, or a hard link, would run with its own
    // folder as the origin of the saver's run path, which leads to the carried libraries only from beside
    // the installed saver.
    const std::string mate = MateSaverPath(saver_path);
    std::error_code ec;
    hosts.mate_linked = hosts.mate && std::filesystem::is_symlink(mate, ec) &&
                        std::filesystem::equivalent(mate, saver_path, ec);
    const char* session = std::getenv("XDG_SESSION_TYPE");
    hosts.wayland = session && std::string_view(session) == "wayland";
    return hosts;
}

std::string DescribeScreenSaverHosts(const ScreenSaverHosts& hosts, const std::string& saver_path) {
    namespace ids = strings::runtime;
    auto text = [](int id) { return std::string(LoadString(StringTable::Runtime, id)); };
    if (!hosts.any()) return text(ids::kNoHost);
    if (hosts.wayland) return text(ids::kHostWayland);
    std::string out;
    if (hosts.xscreensaver)
        out = text(hosts.xscreensaver_running ? ids::kHostXscreensaverRuns : ids::kHostXscreensaverStopped);
    if (hosts.mate) {
        const std::string mate =
            hosts.mate_linked ? text(ids::kHostMateReady)
                              : FillMarks(text(ids::kHostMate), {ShellWord(saver_path), kMateSaverFolder});
        out += (out.empty() ? "" : "\n") + mate;
    }
    return out;
}

}  // namespace skenvara
