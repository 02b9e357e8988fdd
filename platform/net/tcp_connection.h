#pragma once
// A TCP client connection on POSIX sockets (IPv4 and IPv6). Every wait (connect, send, receive) is a
// poll() with a time-out that also ends at once when the given abort event is set; nothing blocks
// without end. Lines are read through a bounded buffer, so a server cannot make the client hold more
// than the caller allows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/wake_event.h"

namespace skenvara {

enum class NetStatus {
    kOk,
    kClosed,   // the peer ended the stream
    kTimeout,  // the time-out passed
    kAborted,  // the abort event was set
    kTooLong,  // a line longer than allowed
    kError,    // name not found, connection refused or reset, ...
};

// Time-outs and the abort event of one wait; a null abort event waits for the time-out only.
struct NetWait {
    int timeout_ms = 30000;
    const WakeEvent* abort = nullptr;
};

class TcpConnection {
public:
    TcpConnection() = default;
    ~TcpConnection() { Close(); }
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Resolves `host` (a name or a numeric address) and tries its addresses in turn until one accepts
    // within the wait. `error` gets a text for the status box when it fails.
    NetStatus Connect(const std::string& host, int port, const NetWait& wait, std::string* error);

    bool is_open() const { return fd_ >= 0; }
    void Close();

    // Sends every byte, waiting while the socket is full.
    NetStatus SendAll(std::string_view data, const NetWait& wait);
    // One line up to LF (the CR before it removed), at most `max_bytes` long.
    NetStatus ReadLine(std::string* line, size_t max_bytes, const NetWait& wait);
    // Waits until something can be read (or the peer ended the stream), without reading it.
    NetStatus WaitReadable(const NetWait& wait);

    // Ends this side's stream after what was sent: the peer reads its end, and replies can still be read.
    void FinishSending();
    // Bytes sent that the peer has not acknowledged yet (they may still be on this machine); 0 when the
    // system cannot tell.
    uint64_t UnacknowledgedBytes() const;

    // The numeric address of the peer ("127.0.0.1", "::1") and whether it is IPv6.
    const std::string& peer_address() const { return peer_address_; }
    bool is_ipv6() const { return ipv6_; }
    const std::string& last_error() const { return last_error_; }

private:
    NetStatus WaitFor(short events, const NetWait& wait);

    int fd_ = -1;
    std::string buffer_;
    std::string peer_address_;
    std::string last_error_;
    bool ipv6_ = false;
};

const char* NetStatusText(NetStatus status);

}  // namespace skenvara
