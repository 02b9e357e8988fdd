#include "platform/util/browser.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/util/path_util.h"
#include "platform/util/proxy_settings.h"
#include "platform/util/text_util.h"

extern char** environ;

namespace skenvara {

bool IsBrowsableUrl(std::string_view url) {
    std::string_view rest;
    if (HasPrefixNoCase(url, "http://"))
        rest = url.substr(7);
    else if (HasPrefixNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

std::string FindExecutableOnPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const char* env = std::getenv("PATH");
    std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = path.find(':');
        std::string_view dir = path.substr(0, colon);
        // An empty entry would mean the working folder; a program found there is never trusted.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate(dir);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) return {};
        path.remove_prefix(colon + 1);
    }
}

int StartDesktopOpener(std::string_view argument) {
    std::string program = FindExecutableOnPath("xdg-open");
    if (program.empty()) return -1;
    std::string copy(argument);
    char* argv[] = {program.data(), copy.data(), nullptr};

    // The opener starts with a clean signal state and in a session of its own, so that a signal meant
    // for this program (a terminal's Ctrl+C, a blocked mask of a worker thread) does not reach it.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

bool OpenUrlInBrowser(std::string_view url) {
    if (!IsBrowsableUrl(url)) return false;
    const pid_t pid = StartDesktopOpener(url);
    if (pid < 0) return false;
    // xdg-open may stay until the browser closes; a detached thread collects it whenever it ends, so
    // that it neither blocks the caller nor remains a zombie.
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child is still running the browser; it is reaped when the program ends.
    }
    return true;
}

std::string GetDefaultVerbBrowserPath() {
    return FindExecutableOnPath("xdg-open");
}

std::string GetOpenVerbBrowserPath() {
    return FindExecutableOnPath("xdg-open");
}

int CBrowserProxyInfo::FindBrowserExecutable(std::string* folder) {
    std::string program = GetDefaultVerbBrowserPath();
    if (program.empty()) return -1;
    std::string part = GetFolderPart(program);
    if (part.size() > 1) part.pop_back();
    *folder = part;
    return 0;
}

bool CBrowserProxyInfo::ReadBrowserProxy(std::string* host, int* port, bool http) {
    return ReadInternetProxySettings(host, port, http);
}

}  // namespace skenvara
