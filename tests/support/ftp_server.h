#pragma once
// pyftpdlib on 127.0.0.1 for the upload tests and the benchmark, started from ftp_server.py by Debian's
// python3 and stopped by its PID. Options select the odd servers the client must cope with.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/local_server.h"

namespace skenvara::test {

struct FtpServerOptions {
    std::string user = "alice";
    std::string password = "secret";
    int throttle = 0;         // bytes per second that a store is read at; 0: full speed
    int receive_buffer = 0;   // the data connections' socket receive buffer; 0: the system's own
    std::string masquerade;   // the address PASV names
    std::string refuse_stor;  // this file's STOR gets 550
    bool refuse_rename_onto_file = false;
    std::string banner;
    bool ipv6 = false;  // listen on ::1
};

class FtpTestServer {
public:
    // Serves `root` (created when missing); the log and output go beside it in `folder`.
    FtpTestServer(const std::string& root, const std::string& folder, const FtpServerOptions& options = {});
    // Whether python3 with pyftpdlib is there (tests skip otherwise); `why` says what is missing.
    static bool Available(std::string* why);
    // False (with the server's output in `why`) when it did not come up.
    bool Start(std::string* why);
    int port() const { return port_; }
    std::string url() const {
        return (options_.ipv6 ? "ftp://[::1]:" : "ftp://127.0.0.1:") + std::to_string(port_);
    }
    // Ends the server at once, in the middle of whatever it does.
    void Kill() { process_->Kill(); }
    // The command lines the server received, in order.
    std::vector<std::string> Commands() const;

private:
    std::string root_, folder_;
    FtpServerOptions options_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace skenvara::test
