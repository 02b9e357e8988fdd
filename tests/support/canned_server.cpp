/*
 * Serves canned answers on a loopback port from a thread of its own. The constructor binds to a
 * port the system picks and starts Serve, which takes one connection at a time. Serve reads the
 * request head, records it under the mutex, then writes the fixed reply and closes, or keeps the
 * socket open unanswered when the reply is empty. The destructor wakes Serve through a pipe, joins
 * it and closes the sockets.
 */
#include "tests/support/canned_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/local_server.h"

namespace skenvara::test {

CannedServer::CannedServer(std::string response) : response_(std::move(response)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(0);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 16);
    // Port 0 asks the system for a free port, which getsockname reads back.
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The pipe's read end is polled by Serve; a byte from the destructor ends the loop.
    if (::pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
}

CannedServer::~CannedServer() {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &byte, 1);
    // Joined before held_ is read, since Serve adds to held_ without the mutex.
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::vector<std::string> CannedServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CannedServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake check comes first, so a connection pending at destruction is not served.
        if (fds[1].revents) return;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++accepted_;
        std::string head;
        char buf[4096];
        // Reading stops at the blank line ending the head, at 64 KiB, at end of stream, or after 2
        // seconds with no data; a silent client is still recorded, with what came.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        // With no reply the connection stays open so the client stalls; it is closed only at
        // destruction.
        if (response_.empty()) {
            held_.push_back(fd);
            continue;
        }
        [[maybe_unused]] ssize_t n = ::write(fd, response_.data(), response_.size());
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

}  // namespace skenvara::test
