#include "make/install/saver_hosts.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "make/install/xscreensaver_file.h"
#include "platform/string_table.h"
#include "platform/util/browser.h"
#include "platform/util/path_util.h"
#include "resources/string_ids.h"

namespace skenvara {

namespace {

// Whether a process of this user runs the program `name` (its command name, as the kernel keeps it).
bool OwnProcessRuns(const std::string& name) {
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    const uid_t uid = ::getuid();
    bool found = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != uid) continue;
        // The kernel gives the file no size: read as a stream.
        std::ifstream comm(folder + "/comm");
        std::string line;
        if (std::getline(comm, line) && line == name) {
            found = true;
            break;
        }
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
    hosts.xscreensaver_running = hosts.xscreensaver && OwnProcessRuns("xscreensaver");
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
