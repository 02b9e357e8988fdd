#include "platform/module/library_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/unique_fd.h"

namespace skenvara {

std::optional<std::string> LibraryLoadError(const std::string& soname) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd reader(ends[0]), writer(ends[1]);
    // A child, so that the library's constructors, threads and exit handlers never touch this program.
    // Lazy binding: whether the library and its dependencies are there is told at load time, and a large
    // library loads several times faster so.
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        const void* loaded = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const char* why = loaded ? "" : ::dlerror();
        const bool written = WriteAll(writer.get(), why ? why : "", why ? std::strlen(why) : 0);
        ::_exit(written ? 0 : 1);
    }
    writer.Close();
    // Bounded: a library whose constructors hang must not hold the installer with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string error;
    char buffer[1024];
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{reader.get(), POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(reader.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        ended = n <= 0;
        if (n > 0 && error.size() < 4096) error.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return error;
}

}  // namespace skenvara
