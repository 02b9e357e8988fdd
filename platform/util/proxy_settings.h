#pragma once
// The Internet proxy that the user has set up, from the usual environment variables: http_proxy (or
// HTTP_PROXY) for HTTP, ftp_proxy (or FTP_PROXY) for FTP, and no_proxy (or NO_PROXY) for hosts reached
// directly.
#include <optional>
#include <string>
#include <string_view>

namespace skenvara {

struct ProxyServer {
    std::string host;
    int port = 0;
    bool operator==(const ProxyServer&) const = default;
};

// Reads a proxy setting. It may name one server for every protocol ("host:port", port 80 when absent,
// also as a URL "http://user@host:port/") or one per protocol ("http=a:8080;ftp=b:21"), in which case the
// entry for the asked protocol is taken and a missing entry means no proxy. An IPv6 host is written in
// brackets ("[::1]:3128"). Nothing when the text names no host or the port is not a number 1..65535.
std::optional<ProxyServer> ParseProxyServer(std::string_view text, bool http);

// The HTTP proxy (http true) or the FTP proxy from the environment. False, with host and port unchanged,
// when none is set or the setting cannot be read.
bool ReadInternetProxySettings(std::string* host, int* port, bool http);

// Whether `host` is to be reached without the proxy under a no_proxy list: comma- or blank-separated
// names, each matching the host itself and its subdomains (a leading "." is allowed), "*" matching all.
bool IsProxyBypassed(std::string_view host, std::string_view no_proxy);

// IsProxyBypassed with the list of the environment (no_proxy, else NO_PROXY).
bool IsProxyBypassed(std::string_view host);

}  // namespace skenvara
