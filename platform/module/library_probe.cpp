#include "platform/module/library_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/unique_fd.h"

extern char** environ;

namespace skenvara {

namespace {

// Reads `fd` to its end, for at most 60 s (a hung child is killed) and at most `cap` bytes; false when the
// child had to be killed.
bool ReadChild(int fd, pid_t child, std::string* out, size_t cap) {
    // Bounded: a library whose constructors hang must not hold the installer with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        const int polled = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            ::kill(child, SIGKILL);
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        if (out->size() < cap) out->append(buffer, static_cast<size_t>(n));
    }
}

// Forks; the new process runs `child` with the writing end of a pipe, and `child` ends with exec or _exit.
// Here the pipe is read to its end into `out` (at most `cap` bytes). The child's exit status; nullopt when
// there is no child, or it ended otherwise or had to be killed.
template <typename Child>
std::optional<int> RunChild(Child child, std::string* out, size_t cap) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd reader(ends[0]), writer(ends[1]);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) child(writer.get());
    writer.Close();
    const bool ended = ReadChild(reader.get(), pid, out, cap);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace

std::optional<std::string> LibraryLoadError(const std::string& soname) {
    // A child, so that the library's constructors, threads and exit handlers never touch this program.
    // Lazy binding: whether the library and its dependencies are there is told at load time, and a large
    // library loads several times faster so.
    std::string error;
    const auto status = RunChild(
        [&soname](int writer) {
            const void* loaded = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
            const char* why = loaded ? "" : ::dlerror();
            const bool written = WriteAll(writer, why ? why : "", why ? std::strlen(why) : 0);
            ::_exit(written ? 0 : 1);
        },
        &error, 4096);
    if (status != 0) return std::nullopt;
    return error;
}

std::optional<LibraryTrace> TraceLibraries(const std::string& loader, const std::string& path,
                                           const std::string& library_path) {
    if (loader.empty() || loader[0] != '/') return std::nullopt;
    // Everything the child needs is made before it forks: after a fork in a program with threads only
    // exec may follow.
    std::string search = library_path;
    if (const char* user = std::getenv("LD_LIBRARY_PATH"); user && *user)
        search += (search.empty() ? "" : ":") + std::string(user);
    std::vector<std::string> args = {loader};
    if (!search.empty()) args.insert(args.end(), {"--library-path", search});
    args.push_back(path);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The loader lists instead of running: each library and where it was found, or "not found".
    std::string tracing = "LD_TRACE_LOADED_OBJECTS=1";
    std::vector<char*> envp = {tracing.data()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_TRACE_", 9) != 0 && std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);
    std::string listed;
    const auto status = RunChild(
        [&](int writer) {
            ::dup2(writer, STDOUT_FILENO);
            const int null = ::open("/dev/null", O_RDWR);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::dup2(null, STDERR_FILENO);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        },
        &listed, 1 << 20);
    if (status != 0) return std::nullopt;
    // "\tNAME => PATH (ADDRESS)" or "\tNAME => not found"; the loader itself and the kernel's vDSO have
    // no arrow.
    LibraryTrace trace;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        const size_t arrow = line.find(" => ");
        const size_t begin = line.find_first_not_of(" \t");
        if (arrow == std::string::npos || begin >= arrow) continue;
        const bool found = line.compare(arrow + 4, std::string::npos, "not found") != 0;
        (found ? trace.found : trace.not_found).push_back(line.substr(begin, arrow - begin));
    }
    return trace;
}

}  // namespace skenvara
