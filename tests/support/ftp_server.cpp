/*
 * Runs a pyftpdlib server as a child process for tests. Available checks for the interpreter and
 * the module first, the constructor creates the served root, and Start picks a free port, turns
 * FtpServerOptions into command-line flags for the server script and waits until the server is up.
 * The server writes each command line it receives to ftp-commands.log in the folder, and Commands
 * reads that log back. Start deletes the log beforehand, so it holds only this run's commands, and
 * for IPv6 the log's appearance is what marks readiness. The server's output goes to
 * ftp-server.out beside it.
 */
#include "tests/support/ftp_server.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace skenvara::test {

namespace {
// Debian's interpreter: the first python3 on PATH may not see Debian's python3-* modules.
constexpr char kPython[] = "/usr/bin/python3";
}  // namespace

FtpTestServer::FtpTestServer(const std::string& root, const std::string& folder,
                             const FtpServerOptions& options)
    : root_(root), folder_(folder), options_(options) {
    std::filesystem::create_directories(root_);
}

bool FtpTestServer::Available(std::string* why) {
    if (!std::filesystem::exists(kPython)) {
        *why = "/usr/bin/python3 is not installed";
        return false;
    }
    // std::system returns nonzero when the import fails or the interpreter cannot run. Its stderr
    // is sent to /dev/null, so a missing module prints no traceback into the test output.
    if (std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0) {
        *why = "python3-pyftpdlib is not installed (scripts/install-deps installs it)";
        return false;
    }
    return true;
}

bool FtpTestServer::Start(std::string* why) {
    // FreePort reports a port that was free when it looked; the server binds it only afterwards.
    port_ = FreePort();
    std::vector<std::string> argv = {kPython,      SKENVARA_FTP_SERVER_SCRIPT,
                                     "--port",     std::to_string(port_),
                                     "--root",     root_,
                                     "--log",      folder_ + "/ftp-commands.log",
                                     "--user",     options_.user,
                                     "--password", options_.password};
    // A flag whose option is zero, empty or false is left out, so the script's own default
    // applies.
    if (options_.throttle > 0) argv.insert(argv.end(), {"--throttle", std::to_string(options_.throttle)});
    if (options_.receive_buffer > 0)
        argv.insert(argv.end(), {"--receive-buffer", std::to_string(options_.receive_buffer)});
    if (!options_.masquerade.empty()) argv.insert(argv.end(), {"--masquerade", options_.masquerade});
    if (!options_.refuse_stor.empty()) argv.insert(argv.end(), {"--refuse-stor", options_.refuse_stor});
    if (options_.refuse_rename_onto_file) argv.push_back("--refuse-rename-onto-file");
    if (!options_.banner.empty()) argv.insert(argv.end(), {"--banner", options_.banner});
    const std::string log = folder_ + "/ftp-commands.log";
    // Removed before the child starts, so an old log neither shows stale commands nor passes the
    // IPv6 readiness check below.
    std::filesystem::remove(log);
    if (options_.ipv6) argv.push_back("--ipv6");
    process_ = std::make_unique<ChildProcess>(argv, folder_ + "/ftp-server.out");
    if (!options_.ipv6) return process_->WaitForPort(port_, why);
    // Nothing answers on 127.0.0.1: the script writes its log once it listens on ::1.
    for (int i = 0; i < 200; ++i) {
        if (std::filesystem::exists(log)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    *why = "server did not start: " + ReadFile(folder_ + "/ftp-server.out");
    return false;
}

std::vector<std::string> FtpTestServer::Commands() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(folder_ + "/ftp-commands.log"));
    // Each line of the log becomes one entry, without its newline, in the order received.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace skenvara::test
