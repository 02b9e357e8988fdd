/*
 * A non-blocking TCP connection whose socket waits end at a deadline or when an abort event fires.
 * PollUntil is the one place that waits: Connect uses it for a pending connect, SendAll through
 * WaitFor when the send buffer is full, and ReadLine when no whole line is buffered. ReadLine
 * keeps bytes past a line in buffer_, which WaitReadable also consults and Close clears along with
 * the descriptor.
 */
#include "platform/net/tcp_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/unique_fd.h"

namespace skenvara {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 so a passed deadline makes poll return at once instead of waiting forever on a
// negative timeout.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

std::string NumericAddress(const sockaddr* address, socklen_t length) {
    char host[NI_MAXHOST] = {};
    // Numeric only, so no reverse lookup is made; an empty string when it fails.
    if (::getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return {};
    return host;
}

// Polls `fd` for `events` and the abort event together until the deadline.
NetStatus PollUntil(int fd, short events, Clock::time_point deadline, const WakeEvent* abort) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {abort ? abort->fd() : -1, POLLIN, 0}};
        const int r = ::poll(fds, abort ? 2 : 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return NetStatus::kError;
        // Abort is checked before the time-out and before readiness, so a set event wins even when
        // the socket is ready too.
        if (abort && (fds[1].revents & POLLIN)) return NetStatus::kAborted;
        if (r == 0) return NetStatus::kTimeout;
        return NetStatus::kOk;
    }
}

}  // namespace

const char* NetStatusText(NetStatus status) {
    switch (status) {
        case NetStatus::kOk:
            return "ok";
        case NetStatus::kClosed:
            return "the server closed the connection";
        case NetStatus::kTimeout:
            return "the server did not answer in time";
        case NetStatus::kAborted:
            return "aborted";
        case NetStatus::kTooLong:
            return "the server sent a line that is too long";
        case NetStatus::kError:
            break;
    }
    return "network error";
}

NetStatus TcpConnection::Connect(const std::string& host, int port, const NetWait& wait, std::string* error) {
    // Any earlier socket and its buffered bytes are dropped first, so a failed Connect leaves the
    // connection closed.
    Close();
    auto fail = [&](NetStatus status, const std::string& why) {
        last_error_ = why;
        if (error) *error = why;
        return status;
    };
    if (host.empty() || port < 1 || port > 65535) return fail(NetStatus::kError, "no host or port");
    if (wait.abort && wait.abort->IsSet())
        return fail(NetStatus::kAborted, NetStatusText(NetStatus::kAborted));
    // One deadline covers every address tried: a slow first address leaves less time for the next.
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait.timeout_ms);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    // A name lookup cannot be woken; it has the resolver's own time-outs.
    const int gai = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (gai != 0)
        return fail(NetStatus::kError, std::string("cannot find ") + host + ": " + gai_strerror(gai));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);

    NetStatus status = NetStatus::kError;
    std::string why = "connection failed";
    for (addrinfo* a = found; a; a = a->ai_next) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (fd.get() < 0) continue;
        int r = ::connect(fd.get(), a->ai_addr, a->ai_addrlen);
        if (r < 0 && errno != EINPROGRESS) {
            why = std::strerror(errno);
            continue;
        }
        // For EINPROGRESS, completion shows as writability, and SO_ERROR then tells whether it
        // succeeded.
        if (r < 0) {
            status = PollUntil(fd.get(), POLLOUT, deadline, wait.abort);
            if (status != NetStatus::kOk) {
                why = NetStatusText(status);
                // Abort or time-out stops the whole attempt; a poll error moves on to the next
                // address.
                if (status == NetStatus::kAborted || status == NetStatus::kTimeout) break;
                continue;
            }
            int so_error = 0;
            socklen_t length = sizeof so_error;
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &so_error, &length);
            if (so_error != 0) {
                status = NetStatus::kError;
                why = std::strerror(so_error);
                continue;
            }
        }
        const int one = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The address actually reached, as numbers, and its family are stored only on success.
        peer_address_ = NumericAddress(a->ai_addr, a->ai_addrlen);
        ipv6_ = a->ai_family == AF_INET6;
        fd_ = fd.release();
        return NetStatus::kOk;
    }
    if (status == NetStatus::kOk) status = NetStatus::kError;
    return fail(status, host + ":" + std::to_string(port) + ": " + why);
}

void TcpConnection::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

NetStatus TcpConnection::WaitFor(short events, const NetWait& wait) {
    return PollUntil(fd_, events, Clock::now() + std::chrono::milliseconds(wait.timeout_ms), wait.abort);
}

NetStatus TcpConnection::SendAll(std::string_view data, const NetWait& wait) {
    if (!is_open()) return NetStatus::kError;
    while (!data.empty()) {
        if (wait.abort && wait.abort->IsSet()) return NetStatus::kAborted;
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a SIGPIPE that
        // would end the program.
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Each wait for room gets the full timeout anew, so a slow but steady peer never times
        // SendAll out.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const NetStatus s = WaitFor(POLLOUT, wait); s != NetStatus::kOk) return s;
            continue;
        }
        last_error_ = std::strerror(errno);
        return NetStatus::kError;
    }
    return NetStatus::kOk;
}

NetStatus TcpConnection::ReadLine(std::string* line, size_t max_bytes, const NetWait& wait) {
    line->clear();
    if (!is_open()) return NetStatus::kError;
    const auto deadline = Clock::now() + std::chrono::milliseconds(wait.timeout_ms);
    for (;;) {
        if (const size_t lf = buffer_.find('\n'); lf != std::string::npos) {
            // The limit counts bytes before the LF, CR included: with max_bytes 8192, an LF at
            // index 8192 passes and one at 8193 fails.
            if (lf > max_bytes) return NetStatus::kTooLong;
            size_t end = lf;
            // A CR before the LF is dropped, so both CR LF and bare LF endings work.
            if (end > 0 && buffer_[end - 1] == '\r') --end;
            line->assign(buffer_, 0, end);
            buffer_.erase(0, lf + 1);
            return NetStatus::kOk;
        }
        // With no LF yet, more than max_bytes already buffered cannot become a line that fits.
        if (buffer_.size() > max_bytes) return NetStatus::kTooLong;
        if (const NetStatus s = PollUntil(fd_, POLLIN, deadline, wait.abort); s != NetStatus::kOk) return s;
        char block[4096];
        const ssize_t n = ::recv(fd_, block, sizeof block, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0) {
            last_error_ = std::strerror(errno);
            return NetStatus::kError;
        }
        if (n == 0) return NetStatus::kClosed;
        buffer_.append(block, static_cast<size_t>(n));
    }
}

NetStatus TcpConnection::WaitReadable(const NetWait& wait) {
    if (!is_open()) return NetStatus::kError;
    // Bytes already buffered by ReadLine count as readable, since poll on the socket would not see
    // them.
    if (!buffer_.empty()) return NetStatus::kOk;
    return WaitFor(POLLIN, wait);
}

void TcpConnection::FinishSending() {
    // Only the sending half closes: the peer sees end of stream while replies can still be read.
    if (is_open()) ::shutdown(fd_, SHUT_WR);
}

uint64_t TcpConnection::UnacknowledgedBytes() const {
    int queued = 0;
    // SIOCOUTQ reports bytes still in the send queue, unsent or not yet acknowledged; a closed
    // socket or failed ioctl reads as 0.
    if (!is_open() || ::ioctl(fd_, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<uint64_t>(queued);
}

}  // namespace skenvara
