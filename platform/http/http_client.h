#pragma once
// A small HTTP(S) client on libcurl: one GET or HEAD at a time, with the caller's user agent and headers,
// Basic authorisation kept to one origin, the three proxy modes, block delivery with progress, an
// immediate stop from another thread, connect and idle time-outs, a size cap, and TLS certificates always
// verified. Transfers are synchronous; the client holds no connection between calls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skenvara {

enum class HttpMethod { kGet, kHead };

enum class HttpProxyMode {
    kNone,    // direct connection; proxy variables of the environment are ignored
    kSystem,  // http_proxy / no_proxy of the environment (the HTTP proxy serves https URLs too)
    kManual,  // the given "host:port", optionally with credentials for the proxy
};

struct HttpProxy {
    HttpProxyMode mode = HttpProxyMode::kNone;
    std::string host_port;  // kManual only
    std::string user;       // kManual only; no credentials when empty
    std::string password;
};

// Basic credentials and the only origin they are sent to. The origin is compared after parsing (scheme,
// host in lower case, port with the scheme's default filled in), never as a text prefix, and checked again
// for every redirect.
struct HttpBasicAuth {
    std::string user;
    std::string password;
    std::string origin_url;  // any URL of the origin, e.g. the update base URL
};

struct HttpRequest {
    HttpMethod method = HttpMethod::kGet;
    std::string url;  // "http://" or "https://" only
    std::string user_agent;
    std::vector<std::string> headers;  // "Name: value", no CR or LF anywhere
    std::optional<HttpBasicAuth> auth;
    HttpProxy proxy;
    // Redirects are not followed by default (a 3xx answer is returned as it is). When followed, never from
    // https to http and only over http(s).
    int max_redirects = 0;
    std::chrono::milliseconds connect_timeout{15000};
    // The longest time without a byte from the server once the connection is up.
    std::chrono::milliseconds read_timeout{30000};
    // Largest body accepted; a larger announced or received body ends the transfer with kTooLarge.
    std::uint64_t max_body_bytes = 256ull * 1024 * 1024;
    // Additional trusted certificates (PEM file) for a private server; the system's store otherwise.
    std::string ca_file;
};

enum class HttpError {
    kNone,
    kBadRequest,   // URL, header or proxy setting not usable; nothing was sent
    kNetwork,      // name not found, connection refused or lost, protocol error
    kCertificate,  // the server's certificate was not trusted or did not match its name
    kTimeout,      // connect or read time-out
    kStopped,      // Stop() was called
    kTooLarge,     // the body is larger than max_body_bytes
    kSinkFailed,   // the block sink asked to end the transfer
};

struct HttpResponse {
    int status = 0;  // 0 when no answer was received
    std::optional<std::uint64_t> content_length;
    std::optional<std::time_t> last_modified;  // UTC seconds since the epoch
    std::string final_url;                     // after the redirects followed
    std::string body;                          // GET without a block sink only
};

struct HttpResult {
    HttpError error = HttpError::kNone;
    std::string message;  // for the log; empty on success
    HttpResponse response;
    bool ok() const { return error == HttpError::kNone; }
};

// Receives the body block by block; returning false ends the transfer with kSinkFailed.
using HttpBlockSink = std::function<bool(std::string_view block)>;
// Bytes of the body received so far and the announced size (nullopt when unknown), after each block.
using HttpProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// A client's stop request and the transfer it wakes.
struct HttpStop {
    std::atomic<bool> requested{false};
    std::mutex mutex;
    void* active = nullptr;  // the running transfer, for waking it on Stop()
};

class HttpClient {
public:
    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Runs one request to its end. With a sink the body goes to it (and response.body stays empty);
    // without one it is collected in response.body. Any HTTP status is a successful transfer: the caller
    // decides what a status means.
    HttpResult Perform(const HttpRequest& request, const HttpBlockSink& sink = {},
                       const HttpProgress& progress = {});

    // From any thread: ends the transfer under way at once, and makes later Perform calls return
    // kStopped until ResetStop().
    void Stop();
    void ResetStop();
    bool StopRequested() const { return stop_.requested.load(std::memory_order_acquire); }

private:
    HttpStop stop_;
};

// The parts of a URL that make its origin: lower-case scheme and host, and the port (default filled in).
struct UrlOrigin {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const UrlOrigin&) const = default;
};
std::optional<UrlOrigin> ParseUrlOrigin(std::string_view url);

// "Authorization: Basic " and the Base64 of "user:password" as one line, without any line break.
std::string BasicAuthorizationHeader(std::string_view user, std::string_view password);

}  // namespace skenvara
