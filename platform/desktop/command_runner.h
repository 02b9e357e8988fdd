#pragma once
// Asking another program a question: the desktops keep their settings behind command-line tools. A
// program runs from an argument vector (never a shell string) and is killed when it overruns its time;
// tests hand the wallpaper lookup a runner with canned answers instead.
#include <chrono>
#include <string>
#include <vector>

namespace skenvara {

struct CommandResult {
    bool ran = false;  // started and ended by itself within the time limit
    int exit_code = -1;
    std::string output;  // standard output, cut at kMaxCommandOutput
};

constexpr size_t kMaxCommandOutput = 64 * 1024;

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs argv[0] (an absolute path, else looked up on PATH) with the rest as its arguments.
    virtual CommandResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) = 0;
};

// Runs real processes; standard input goes to /dev/null, standard error too unless `with_errors` puts it
// into the output (where the system's loader says what it missed). Any thread.
class ProcessRunner : public CommandRunner {
public:
    explicit ProcessRunner(bool with_errors = false) : with_errors_(with_errors) {}
    CommandResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) override;

private:
    bool with_errors_;
};

}  // namespace skenvara
