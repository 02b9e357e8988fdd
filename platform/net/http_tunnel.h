#pragma once
// A TCP connection through an HTTP proxy: "CONNECT host:port HTTP/1.1", the proxy's header block up to
// its empty line, and on 200 the connection carries the target's bytes.
#include <string>

#include "platform/net/tcp_connection.h"

namespace skenvara {

struct TunnelResult {
    NetStatus status = NetStatus::kError;
    int http_status = 0;       // 0 when the proxy gave no status line
    std::string header_block;  // the proxy's header lines, each ended by CR LF
    std::string error;         // for the status box when status is not kOk
};

// Connects `connection` to the proxy and asks for a tunnel to target_host:target_port. kOk only on a 200
// answer; any other answer returns kError with its http_status. The target must hold no CR, LF or blank.
TunnelResult ConnectThroughHttpProxy(TcpConnection& connection, const std::string& proxy_host, int proxy_port,
                                     const std::string& target_host, int target_port, const NetWait& wait);

}  // namespace skenvara
