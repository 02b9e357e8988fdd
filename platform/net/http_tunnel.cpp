/*
 * Opens a tunnel through an HTTP proxy: connects to the proxy, sends a CONNECT request, reads
 * header lines up to the empty one, and accepts only status 200. Line length and line count are
 * bounded, and on any failure the connection is closed so the caller never keeps a half-open
 * tunnel.
 */
#include "platform/net/http_tunnel.h"

namespace skenvara {
namespace {

// A proxy's header block is small; more is not a proxy we talk to.
constexpr size_t kMaxHeaderLine = 8192;
constexpr int kMaxHeaderLines = 100;

// A target holding CR, LF, blank, tab or NUL could end the request line early or add header lines,
// so it is refused.
bool SafeTarget(const std::string& host) {
    return !host.empty() && host.find_first_of(std::string("\r\n \t\0", 5)) == std::string::npos;
}

}  // namespace

TunnelResult ConnectThroughHttpProxy(TcpConnection& connection, const std::string& proxy_host, int proxy_port,
                                     const std::string& target_host, int target_port, const NetWait& wait) {
    TunnelResult result;
    if (!SafeTarget(target_host) || target_port < 1 || target_port > 65535) {
        result.error = "bad tunnel target";
        return result;
    }
    result.status = connection.Connect(proxy_host, proxy_port, wait, &result.error);
    if (result.status != NetStatus::kOk) return result;
    // An IPv6 literal goes in brackets so that its colons do not read as the port.
    const std::string authority =
        (target_host.find(':') != std::string::npos ? "[" + target_host + "]" : target_host) + ":" +
        std::to_string(target_port);
    result.status =
        connection.SendAll("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n", wait);
    std::string line;
    for (int i = 0; result.status == NetStatus::kOk; ++i) {
        if (i == kMaxHeaderLines) {
            result.status = NetStatus::kTooLong;
            break;
        }
        result.status = connection.ReadLine(&line, kMaxHeaderLine, wait);
        if (result.status != NetStatus::kOk || line.empty()) break;
        // Only the first line is the status line; for "HTTP/1.1 200 Connection established" the
        // three characters from index 9 are "200".
        if (i == 0 && line.size() >= 12 && line.compare(0, 5, "HTTP/") == 0) {
            const std::string code = line.substr(9, 3);
            if (code.find_first_not_of("0123456789") == std::string::npos)
                result.http_status = std::stoi(code);
        }
        result.header_block += line + "\r\n";
    }
    if (result.status != NetStatus::kOk) {
        result.error = NetStatusText(result.status);
    } else if (result.http_status != 200) {
        result.status = NetStatus::kError;
        result.error = "the proxy refused the tunnel";
    }
    if (result.status != NetStatus::kOk) connection.Close();
    return result;
}

}  // namespace skenvara
