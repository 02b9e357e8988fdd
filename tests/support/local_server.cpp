/*
 * Process and socket helpers for tests that run real servers on the IPv4 loopback address.
 * FreePort and PortAnswers open short-lived sockets to pick a port and to probe it. ChildProcess
 * forks and executes a server with its output sent to a log file. WaitForPort polls the child
 * until the port accepts connections or the child exits, and reads the log back to explain a
 * failure. Kill ends the child and sets pid_ to -1; the destructor hands pid_ to StopChild.
 * LighttpdConfig builds the shared HTTP server configuration as text.
 */
#include "tests/support/local_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tests/support/child_stop.h"

namespace skenvara::test {

sockaddr_in Loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FindProgram(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/", "/usr/local/bin/"}) {
        std::string path = dir + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// Binding to port 0 makes the kernel choose a free port, which getsockname then reports. The
// socket is closed before returning, so the port is known only to have been free at that moment.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool PortAnswers(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(port);
    // A completed connect means something listens on the port; any failure counts as not
    // answering.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& log) : log_(log) {
    pid_ = ::fork();
    // In the child, stdout and stderr go to the log (created or truncated, mode 0600) and stdin
    // comes from /dev/null. execv then runs argv[0] as a path, with no PATH search, and exit
    // status 127 shows that execv failed.
    if (pid_ == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess() {
    StopChild(pid_);
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Marks the child as already reaped, so a second Kill returns at once.
    pid_ = -1;
}

bool ChildProcess::WaitForPort(int port, std::string* why) {
    for (int i = 0; i < 200; ++i) {
        // Checked before each probe, so a server that exited early fails at once with its log
        // rather than waiting out 200 tries of 25 ms, about five seconds.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            *why = "server ended: " + ReadFile(log_);
            return false;
        }
        if (PortAnswers(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    *why = "server did not answer: " + ReadFile(log_);
    return false;
}

std::string LighttpdConfig(const std::string& root, int port, const std::string& folder,
                           const std::string& passwords, const std::string& extra) {
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    std::string conf;
    conf += "server.document-root = " + quoted(root) + "\n";
    conf += "server.bind = \"127.0.0.1\"\n";
    conf += "server.port = " + std::to_string(port) + "\n";
    conf += "server.errorlog = " + quoted(folder + "/error.log") + "\n";
    conf += "server.pid-file = " + quoted(folder + "/lighttpd.pid") + "\n";
    conf += "auth.backend = \"htpasswd\"\n";
    conf += "auth.backend.htpasswd.userfile = " + quoted(passwords) + "\n";
    // Only requests under /private/ need Basic credentials from the htpasswd file; the rest of the
    // root is served without any.
    conf +=
        "auth.require = ( \"/private/\" => ( \"method\" => \"basic\", \"realm\" => \"test\", "
        "\"require\" => \"valid-user\" ) )\n";
    conf += extra;
    return conf;
}

}  // namespace skenvara::test
