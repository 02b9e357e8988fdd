// HttpClient's transfers on libcurl (http_library.h).
#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/http/http_library.h"
#include "platform/util/proxy_settings.h"

namespace skenvara {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a transfer waits in curl's poll before the stop flag and the idle clock are looked at
// again; Stop() also wakes the poll at once.
constexpr int kPollMilliseconds = 50;

// curl_global_init runs once per process, on whichever thread first parses a URL or performs a
// request. ParseOrigin and Perform both call this before touching curl.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only ASCII A..Z are lowered, by adding 32. Other bytes, including those above 127, stay as they
// are, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// A header or user agent holding CR or LF would end its line and start another, so Configure
// refuses such values.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// "http://host:port" for curl, with an IPv6 host in brackets.
std::string ProxyUrl(const ProxyServer& server) {
    bool ipv6 = server.host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + server.host + "]" : server.host) + ":" + std::to_string(server.port);
}

std::optional<UrlOrigin> ParseOrigin(std::string_view url) {
    GlobalInit();
    // A NUL would cut short the c_str() copy handed to curl, so curl would parse a shorter URL
    // than the one given. Such a URL is refused.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<UrlOrigin> result;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        // atoi gives 0 for a port that is not a number, and the check below refuses it. Only http
        // or https with a host and a positive port makes an origin.
        UrlOrigin origin{Lower(scheme), Lower(host), std::atoi(port)};
        if ((origin.scheme == "http" || origin.scheme == "https") && !origin.host.empty() &&
            origin.port > 0) {
            result = origin;
        }
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(handle);
    return result;
}

// When an append fails, `list` is left as it was, so the destructor still frees every line
// appended before.
struct CurlSlist {
    curl_slist* list = nullptr;
    ~CurlSlist() { curl_slist_free_all(list); }
    bool Append(const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) return false;
        list = next;
        return true;
    }
};

// Lets EasyHandle call curl_easy_cleanup when Perform's loop moves to the next hop or returns.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// What one hop of a transfer shares with curl's callbacks.
struct Transfer {
    // The pointers refer to Perform's arguments and locals. They are meant for one hop only, since
    // Perform builds a new Transfer for each hop.
    const HttpRequest* request = nullptr;
    const HttpBlockSink* sink = nullptr;
    const HttpProgress* progress = nullptr;
    const std::atomic<bool>* stop = nullptr;
    CURL* easy = nullptr;
    bool https = false;
    // Copied from Perform's countdown; at 0, RedirectTarget follows nothing.
    int redirects_left = 0;
    HttpResponse* response = nullptr;

    HttpError abort = HttpError::kNone;  // why a callback ended the transfer
    // The first body block decides, once, whether the whole body belongs to a redirect and is
    // dropped; later blocks reuse that decision.
    bool body_decided = false;
    bool discard_body = false;  // the body of a redirect that will be followed
    // Bytes handed on so far. They are held against max_body_bytes and reported as progress.
    std::uint64_t received = 0;
    Clock::time_point last_activity = Clock::now();
    char error_text[CURL_ERROR_SIZE] = {};  // curl's words for a failure
};

// An error or a negative length means the length is unknown, which is given as nothing.
std::optional<std::uint64_t> ContentLength(CURL* easy) {
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(length);
}

// The absolute URL that the current answer redirects to, when the request follows it: a 3xx with a
// Location, redirects left, http(s) only and never from https down to http.
std::optional<std::string> RedirectTarget(const Transfer& t) {
    // Checked first, so that a hop with no redirects left keeps the body of a 3xx as its answer.
    if (t.redirects_left <= 0) return std::nullopt;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status > 399) return std::nullopt;
    char* location = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) {
        return std::nullopt;
    }
    std::optional<UrlOrigin> origin = ParseOrigin(location);
    if (!origin) return std::nullopt;
    // From https, only an https target is followed. An http target ends Perform's loop with the
    // 3xx itself as the answer, not with an error.
    if (t.https && origin->scheme != "https") return std::nullopt;
    return std::string(location);
}

// Headers are not read here; each header line only counts as activity for Drive's read time-out.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->last_activity = Clock::now();
    (void)data;
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t->last_activity = Clock::now();
    // Returning CURL_WRITEFUNC_ERROR makes curl end the transfer. `abort` records why, and EndOf
    // puts it before curl's own result.
    if (t->stop->load(std::memory_order_acquire)) {
        t->abort = HttpError::kStopped;
        return CURL_WRITEFUNC_ERROR;
    }
    // By the first block the status and Location are known. The body of a redirect that will be
    // followed is then swallowed: it is neither stored, counted nor limited.
    if (!t->body_decided) {
        t->body_decided = true;
        t->discard_body = RedirectTarget(*t).has_value();
    }
    if (t->discard_body) return bytes;
    // Written as a room check, so that received + bytes cannot overflow. With max 1000 and 900
    // received, a block of 101 fails and one of 100 passes. The min keeps the room at 0 instead of
    // wrapping.
    if (bytes > t->request->max_body_bytes - std::min(t->received, t->request->max_body_bytes)) {
        t->abort = HttpError::kTooLarge;
        return CURL_WRITEFUNC_ERROR;
    }
    std::string_view block(data, bytes);
    // With a sink set, blocks go to it and response->body stays empty. A sink that returns false
    // ends the transfer.
    if (*t->sink) {
        if (!(*t->sink)(block)) {
            t->abort = HttpError::kSinkFailed;
            return CURL_WRITEFUNC_ERROR;
        }
    } else {
        t->response->body.append(block);
    }
    t->received += bytes;
    // Progress gets the bytes kept so far and the announced length, which is nothing when unknown.
    if (*t->progress) (*t->progress)(t->received, ContentLength(t->easy));
    return bytes;
}

// Runs as the transfer proceeds, since Configure sets NOPROGRESS to 0. A stop is therefore seen
// between body blocks too, and a non-zero return ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->stop->load(std::memory_order_acquire)) {
        t->abort = HttpError::kStopped;
        return 1;
    }
    return 0;
}

// Maps curl's result to the program's error kinds; any code not listed counts as a network
// failure.
HttpError ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpError::kNone;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpError::kBadRequest;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::kTimeout;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpError::kTooLarge;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpError::kStopped;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return HttpError::kCertificate;
        default:
            return HttpError::kNetwork;
    }
}

// Sets every option of one hop. False with a reason when the request cannot be sent as asked.
bool Configure(const HttpRequest& request, const std::string& url, const UrlOrigin& origin, Transfer& t,
               CurlSlist& headers, std::string* error) {
    CURL* easy = t.easy;
    // Each header must be a "Name: value" line with a non-empty name and no line break. The first
    // bad header fails the request before anything is sent.
    for (const std::string& line : request.headers) {
        size_t colon = line.find(':');
        if (HasLineBreak(line) || colon == std::string::npos || colon == 0) {
            *error = "unusable request header";
            return false;
        }
        if (!headers.Append(line)) {
            *error = "out of memory";
            return false;
        }
    }
    // Credentials go only to the origin they were given for: scheme, host and port must all match
    // this hop's. A redirect to another host therefore gets no Authorization header, and an
    // unparsable origin_url sends none at all.
    if (request.auth) {
        std::optional<UrlOrigin> allowed = ParseOrigin(request.auth->origin_url);
        if (allowed && *allowed == origin) {
            if (!headers.Append(BasicAuthorizationHeader(request.auth->user, request.auth->password))) {
                *error = "out of memory";
                return false;
            }
        }
    }
    if (HasLineBreak(request.user_agent)) {
        *error = "unusable user agent";
        return false;
    }

    std::string proxy;
    switch (request.proxy.mode) {
        case HttpProxyMode::kNone:
            break;
        case HttpProxyMode::kSystem: {
            std::string host;
            int port = 0;
            // The system proxy is used only when it can be read and the target host is not
            // bypassed; otherwise the hop goes direct.
            if (ReadInternetProxySettings(&host, &port, true) && !IsProxyBypassed(origin.host)) {
                proxy = ProxyUrl({host, port});
            }
            break;
        }
        case HttpProxyMode::kManual: {
            // A manual setting that does not parse fails the request rather than going direct.
            std::optional<ProxyServer> server = ParseProxyServer(request.proxy.host_port, true);
            if (!server) {
                *error = "unusable proxy setting";
                return false;
            }
            proxy = ProxyUrl(*server);
            break;
        }
    }

    // `set` lets every setopt run but remembers any failure, so one refused option fails the hop
    // after all options are tried. Redirects are not left to curl: Perform follows them itself,
    // one hop each, so every hop passes the origin and https checks.
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    if (!request.ca_file.empty()) set(curl_easy_setopt(easy, CURLOPT_CAINFO, request.ca_file.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_USERAGENT, request.user_agent.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.list));
    set(curl_easy_setopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE)));
    // An explicit proxy ("" for none) and an empty bypass list keep curl from reading the environment on
    // its own.
    set(curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str()));
    set(curl_easy_setopt(easy, CURLOPT_NOPROXY, ""));
    // Proxy credentials are set only for a manual proxy with a user; a system proxy gets none.
    if (!proxy.empty() && request.proxy.mode == HttpProxyMode::kManual && !request.proxy.user.empty()) {
        set(curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, request.proxy.user.c_str()));
        set(curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, request.proxy.password.c_str()));
        set(curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)));
    }
    set(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(std::max<std::int64_t>(1, request.connect_timeout.count()))));
    set(curl_easy_setopt(
        easy, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(request.max_body_bytes, INT64_MAX))));
    set(curl_easy_setopt(easy, CURLOPT_FILETIME, 1L));
    if (request.method == HttpMethod::kHead) set(curl_easy_setopt(easy, CURLOPT_NOBODY, 1L));
    set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader));
    set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t));
    set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody));
    set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t));
    set(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress));
    set(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t));
    set(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
    if (!ok) *error = "the HTTP library refused an option";
    return ok;
}

// Why a hop ended without an answer; kNone when it got one.
struct HopEnd {
    HttpError error = HttpError::kNone;
    std::string message;
};

// Drives the transfer in `multi` until curl has finished it, a callback or the stop ends it, or the server
// stays silent for longer than the read time-out once connected.
HopEnd Drive(CURLM* multi, Transfer& t, const HttpRequest& request, HttpStop& stop) {
    // The idle clock starts only once curl reports a connect time, so a slow connect is judged by
    // the connect time-out, not the read time-out.
    bool connected = false;
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return {HttpError::kNetwork, "the HTTP library failed"};
        // A finished transfer and a callback's abort both return without an error here;
        // FinishedCode and EndOf then tell them apart.
        if (!running || t.abort != HttpError::kNone) return {};
        // A stop requested from another thread ends the loop even when no callback has run since.
        if (stop.requested.load(std::memory_order_acquire)) return {HttpError::kStopped, ""};
        Clock::time_point now = Clock::now();
        if (!connected) {
            curl_off_t connect_time = 0;
            curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connect_time);
            // connect_time stays 0 until the connection is made.
            if (connect_time > 0) {
                connected = true;
                t.last_activity = now;
            }
        } else if (now - t.last_activity > request.read_timeout) {
            return {HttpError::kTimeout, "no answer from the server within the read time-out"};
        }
        // Sleeps until there is socket activity, kPollMilliseconds pass, or Wake calls
        // curl_multi_wakeup on this multi handle.
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
}

// curl's result of the finished transfer in `multi`.
CURLcode FinishedCode(CURLM* multi) {
    // Drains every queued message. RunHop adds one easy handle per multi, so a DONE result belongs
    // to that transfer; with no message the result is CURLE_OK.
    CURLcode code = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) code = message->data.result;
    }
    return code;
}

// What ended the hop in the end: a callback's reason before the loop's own, then curl's result.
HopEnd EndOf(const Transfer& t, HopEnd end, CURLcode code) {
    // A callback's reason comes first, since curl's own result for the transfer it ended would
    // otherwise hide it.
    if (t.abort != HttpError::kNone) {
        end.error = t.abort;
        if (end.error == HttpError::kTooLarge) end.message = "the answer is larger than allowed";
        if (end.error == HttpError::kSinkFailed) end.message = "the receiver of the answer failed";
    }
    // A stop reads "stopped", whether a callback or Drive saw it.
    if (end.error == HttpError::kStopped) end.message = "stopped";
    if (end.error == HttpError::kNone && code != CURLE_OK) {
        end.error = ErrorOf(code);
        // curl's error buffer is preferred when it has text, with the generic text for the code as
        // the fallback.
        end.message = t.error_text[0] ? t.error_text : curl_easy_strerror(code);
        if (end.error == HttpError::kTooLarge) end.message = "the answer is larger than allowed";
    }
    return end;
}

// Sends one hop of the request, to `url`, on `t`'s easy handle; the stop reaches it while it runs.
HopEnd RunHop(const HttpRequest& request, const std::string& url, const UrlOrigin& origin, Transfer& t,
              HttpStop& stop) {
    CurlSlist headers;
    std::string config_error;
    if (!Configure(request, url, origin, t, headers, &config_error))
        return {HttpError::kBadRequest, config_error};
    // The buffer lives in `t`, which Perform keeps for the whole hop.
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.error_text);

    CURLM* multi = curl_multi_init();
    if (!multi) return {HttpError::kNetwork, "the HTTP library could not start a transfer"};
    curl_multi_add_handle(multi, t.easy);
    {
        // The multi handle stays in stop.active only while it exists. It is set under stop.mutex
        // here and cleared under it before curl_multi_cleanup, so a wake passed through it reaches
        // a live handle.
        std::lock_guard<std::mutex> lock(stop.mutex);
        stop.active = multi;
    }
    HopEnd end = Drive(multi, t, request, stop);
    // curl's result is read only when Drive saw no failure of its own.
    const CURLcode code = end.error == HttpError::kNone ? FinishedCode(multi) : CURLE_OK;
    {
        std::lock_guard<std::mutex> lock(stop.mutex);
        stop.active = nullptr;
    }
    curl_multi_remove_handle(multi, t.easy);
    curl_multi_cleanup(multi);
    return EndOf(t, std::move(end), code);
}

// The status, length and date of the answer that the hop on `easy` got.
void ReadAnswer(CURL* easy, HttpResponse& response) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    response.content_length = ContentLength(easy);
    curl_off_t file_time = -1;
    // CURLOPT_FILETIME asks for the server's date. A negative value means none was given, and
    // last_modified is left unset.
    if (curl_easy_getinfo(easy, CURLINFO_FILETIME_T, &file_time) == CURLE_OK && file_time >= 0)
        response.last_modified = static_cast<std::time_t>(file_time);
}

class CurlHttpLibrary final : public HttpLibrary {
public:
    std::optional<UrlOrigin> ParseOrigin(std::string_view url) override { return skenvara::ParseOrigin(url); }
    HttpResult Perform(const HttpRequest& request, const HttpBlockSink& sink, const HttpProgress& progress,
                       HttpStop& stop) override;
    // `transfer` is the CURLM* that RunHop placed in stop.active.
    void Wake(void* transfer) override { curl_multi_wakeup(static_cast<CURLM*>(transfer)); }
};

// One hop a turn: a redirect that the request follows starts the next hop at its target.
HttpResult CurlHttpLibrary::Perform(const HttpRequest& request, const HttpBlockSink& sink,
                                    const HttpProgress& progress, HttpStop& stop) {
    GlobalInit();
    HttpResult result;
    auto fail = [&result](HttpError error, std::string message) {
        result.error = error;
        result.message = std::move(message);
        return result;
    };
    // A stop requested before the start sends nothing.
    if (stop.requested.load(std::memory_order_acquire)) return fail(HttpError::kStopped, "stopped");

    std::string url = request.url;
    // With max_redirects 2, the hops get 2, 1 and 0 redirects left, so at most three requests are
    // sent. A negative setting counts as 0.
    for (int redirects_left = std::max(0, request.max_redirects);; --redirects_left) {
        std::optional<UrlOrigin> origin = ParseOrigin(url);
        if (!origin) return fail(HttpError::kBadRequest, "not an http or https URL: " + url);
        // Each hop starts a fresh response, so nothing of a followed redirect reaches the result.
        // final_url names the hop whose answer is returned.
        result.response = HttpResponse{};
        result.response.final_url = url;
        // A new easy handle is made for every hop and freed by EasyHandle at the end of the
        // iteration.
        EasyHandle easy(curl_easy_init());
        if (!easy) return fail(HttpError::kNetwork, "the HTTP library could not start a transfer");
        Transfer t;
        t.request = &request;
        t.sink = &sink;
        t.progress = &progress;
        t.stop = &stop.requested;
        t.easy = easy.get();
        t.https = origin->scheme == "https";
        t.redirects_left = redirects_left;
        t.response = &result.response;

        HopEnd end = RunHop(request, url, *origin, t, stop);
        if (end.error != HttpError::kNone) return fail(end.error, std::move(end.message));
        ReadAnswer(easy.get(), result.response);
        // Decided again here, since a 3xx with no body never reaches OnBody. An answer that is not
        // followed is returned as it is.
        std::optional<std::string> next = RedirectTarget(t);
        if (!next) return result;
        url = *next;
    }
}

}  // namespace

// Beside its one caller, so that the module that carries this library needs nothing of the program for it.
std::string BasicAuthorizationHeader(std::string_view user, std::string_view password) {
    // Base64 of "user:password", padded with '=' to a multiple of four: "a:b" gives "YTpi" and
    // "ab" would give "YWI=".
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    plain.reserve(user.size() + 1 + password.size());
    plain.append(user).append(":").append(password);
    std::string out = "Authorization: Basic ";
    // Four output characters for every three input bytes, rounded up.
    out.reserve(out.size() + (plain.size() + 2) / 3 * 4);
    for (size_t i = 0; i < plain.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(plain[i]) << 16;
        if (i + 1 < plain.size()) n |= static_cast<unsigned char>(plain[i + 1]) << 8;
        if (i + 2 < plain.size()) n |= static_cast<unsigned char>(plain[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // Output positions with no input byte behind them become '='.
        out += i + 1 < plain.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < plain.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

}  // namespace skenvara

// The exported entry point that reaches the module's one library object. The function-local static
// is built on the first call and lives until the process ends.
extern "C" skenvara::HttpLibrary* skenvara_http_module() {
    static skenvara::CurlHttpLibrary library;
    return &library;
}
