/*
 * Reads proxy host and port from environment variables and decides whether a host bypasses the
 * proxy. ParseProxyServer chooses between a single address and a per-protocol list, and
 * ParseAddress reduces an address to host and port. ReadInternetProxySettings and IsProxyBypassed
 * take their input through EnvValue, lowercase name first. An empty variable counts as unset.
 */
#include "platform/util/proxy_settings.h"

#include <cstdlib>

#include "platform/util/text_util.h"

namespace skenvara {
namespace {

// The value of the first of the variables that is set and not empty.
std::string_view EnvValue(const char* lower, const char* upper) {
    for (const char* name : {lower, upper}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

// "host[:port]" of a proxy address, without a scheme, user information or path.
std::optional<ProxyServer> ParseAddress(std::string_view text) {
    text = Trim(text);
    if (size_t scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
    text = text.substr(0, text.find('/'));
    if (size_t at = text.rfind('@'); at != std::string_view::npos) text.remove_prefix(at + 1);

    std::string_view host = text;
    std::string_view port_text;
    bool has_port = false;
    // E.g. "[::1]:3128" gives host "::1" and port text "3128"; anything other than ':' after ']'
    // is refused.
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            has_port = true;
            port_text = rest.substr(1);
        }
    } else if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port_text = text.substr(colon + 1);
        has_port = true;
    }
    if (host.empty()) return std::nullopt;
    int port = 80;
    if (has_port) {
        // At most five digits, so the sum cannot overflow an int before the range test; "0" and
        // "65536" are refused there.
        if (port_text.empty() || port_text.size() > 5) return std::nullopt;
        port = 0;
        for (char c : port_text) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
    }
    return ProxyServer{std::string(host), port};
}

}  // namespace

std::optional<ProxyServer> ParseProxyServer(std::string_view text, bool http) {
    // A "=" inside a proxy URL ("http://p:3128/?a=b") does not make a per-protocol list.
    size_t equals_at = text.find('=');
    size_t scheme_at = text.find("://");
    if (equals_at == std::string_view::npos || (scheme_at != std::string_view::npos && scheme_at < equals_at))
        return ParseAddress(text.substr(0, text.find(';')));
    const std::string_view wanted = http ? "http" : "ftp";
    while (!text.empty()) {
        size_t semicolon = text.find(';');
        std::string_view entry = Trim(text.substr(0, semicolon));
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        size_t equals = entry.find('=');
        // E.g. "http=a:8080;ftp=b:21" with http false gives "b:21", port 21; names compare
        // case-blind.
        if (equals != std::string_view::npos && EqualsNoCase(Trim(entry.substr(0, equals)), wanted))
            return ParseAddress(entry.substr(equals + 1));
    }
    return std::nullopt;
}

bool ReadInternetProxySettings(std::string* host, int* port, bool http) {
    std::string_view value = http ? EnvValue("http_proxy", "HTTP_PROXY") : EnvValue("ftp_proxy", "FTP_PROXY");
    if (value.empty()) return false;
    std::optional<ProxyServer> server = ParseProxyServer(value, http);
    if (!server) return false;
    *host = std::move(server->host);
    *port = server->port;
    return true;
}

// A trailing dot is dropped, so "host.lan." matches the entry "host.lan".
bool IsProxyBypassed(std::string_view host, std::string_view no_proxy) {
    host = Trim(host);
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty()) return false;
    while (!no_proxy.empty()) {
        // Consecutive separators give empty entries, which the empty test below skips.
        size_t sep = no_proxy.find_first_of(", \t");
        std::string_view entry = no_proxy.substr(0, sep);
        no_proxy = sep == std::string_view::npos ? std::string_view() : no_proxy.substr(sep + 1);
        if (entry == "*") return true;
        while (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
        if (entry.empty()) continue;
        if (EqualsNoCase(host, entry)) return true;
        // The match needs a '.' just before the suffix, so "a.b.lan" matches "b.lan" and "ab.lan"
        // does not.
        if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
            EqualsNoCase(host.substr(host.size() - entry.size()), entry))
            return true;
    }
    return false;
}

bool IsProxyBypassed(std::string_view host) {
    return IsProxyBypassed(host, EnvValue("no_proxy", "NO_PROXY"));
}

}  // namespace skenvara
