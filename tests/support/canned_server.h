#pragma once
// A listener on 127.0.0.1 for answers a real server does not give simply: a fixed reply (a 500, a reply on
// another port) or none at all (a stalled server). It keeps the head of every request it saw.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skenvara::test {

// Answers each request with `response`; an empty response (the default) never answers.
class CannedServer {
public:
    explicit CannedServer(std::string response = {});
    ~CannedServer();
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> requests() const;
    // Connections taken so far (a request is recorded only once its head has come or stopped coming).
    int accepted() const { return accepted_.load(); }

private:
    void Serve();
    std::string response_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> accepted_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace skenvara::test
