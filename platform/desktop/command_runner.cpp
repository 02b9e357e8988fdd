/*
 * Runs a program with posix_spawn, captures its standard output through a pipe and enforces a time
 * limit. Run resolves the program and sets up the child's descriptors and signal state. It then
 * reads until the output ends or the deadline passes. Reap waits for the child and kills its
 * process group if it overruns. A result counts as ran only when the child exited by itself;
 * otherwise the output is discarded.
 */
#include "platform/desktop/command_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/unique_fd.h"
#include "platform/util/browser.h"

extern char** environ;

namespace skenvara {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, so once the deadline has passed poll gets 0 instead of an infinite wait.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the child until the deadline; kills it (and what it started) when it overruns.
bool Reap(pid_t pid, Clock::time_point deadline, int* status) {
    while (true) {
        // Checks every 2 ms instead of blocking, so the deadline can be tested between tries.
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return false;
        if (MillisecondsLeft(deadline) == 0) break;
        ::usleep(2000);
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

}  // namespace

CommandResult ProcessRunner::Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    CommandResult result;
    if (argv.empty()) return result;
    // An empty lookup result means the program was not found, and the default result (ran false)
    // is returned.
    std::string program = argv[0].starts_with('/') ? argv[0] : FindExecutableOnPath(argv[0]);
    if (program.empty()) return result;
    int fds[2];
    // O_CLOEXEC keeps both ends from surviving the child's exec; the copies that dup2 makes onto
    // descriptors 1 and 2 do not carry the flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return result;
    UniqueFd read_end(fds[0]), write_end(fds[1]);

    // A copy, because posix_spawn takes non-const char pointers.
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return result;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return result;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
    if (with_errors_)
        posix_spawn_file_actions_adddup2(&actions, write_end.get(), 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A clean signal state, and a process group of its own so that an overrun kills what it started.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's copy of the write end must be closed, or the read loop would never see end of
    // file.
    write_end.Close();
    if (rc != 0) return result;

    const Clock::time_point deadline = Clock::now() + limit;
    char buffer[4096];
    while (true) {
        pollfd p{read_end.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // time is up (or poll failed): Reap kills it
        const ssize_t n = ::read(read_end.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the cap the output is drained and dropped, so that the child never blocks on a full pipe.
        const size_t room = kMaxCommandOutput - result.output.size();
        result.output.append(buffer, std::min(room, static_cast<size_t>(n)));
    }
    int status = 0;
    // A timeout, a failed wait and death by a signal all count as not ran.
    if (!Reap(pid, deadline, &status) || !WIFEXITED(status)) {
        result.output.clear();
        return result;
    }
    result.ran = true;
    result.exit_code = WEXITSTATUS(status);
    return result;
}

}  // namespace skenvara
