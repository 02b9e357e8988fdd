#pragma once
// What tests need to run real servers on 127.0.0.1: a scratch folder, file helpers, free ports, a server
// program run in the foreground and stopped by its PID, and the lighttpd configuration the HTTP tests share.
#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/read_file.h"
#include "tests/support/scratch_dir.h"

namespace skenvara::test {

void WriteFile(const std::string& path, const std::string& bytes);
// The program's path in the usual system folders, or "" when it is not installed.
std::string FindProgram(const std::string& name);
// 127.0.0.1 at `port` (0: any free port when bound).
sockaddr_in Loopback(int port);
// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();
bool PortAnswers(int port);

// A server program run by the test (output to `log`, standard input from /dev/null), stopped by its PID.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> argv, const std::string& log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Waits until the program accepts connections on `port`; false (with its output in `why`) when it
    // ended or did not come up.
    bool WaitForPort(int port, std::string* why);
    // Ends the program at once (SIGKILL), as a crash or a pulled cable would, and reaps it.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string log_;
};

// The lighttpd configuration of the HTTP tests: `root` served on 127.0.0.1:`port`, logs in `folder`, and
// "/private/" behind Basic authorisation against the htpasswd file `passwords`. `extra` is appended as it is.
std::string LighttpdConfig(const std::string& root, int port, const std::string& folder,
                           const std::string& passwords, const std::string& extra);

}  // namespace skenvara::test
