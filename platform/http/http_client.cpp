#include "platform/http/http_client.h"

#include "platform/http/http_library.h"

namespace skenvara {
namespace {

// Said when the HTTP library cannot be loaded (HttpLibraryHere said why on stderr).
constexpr char kNoLibrary[] = "the HTTP library (libcurl) cannot be loaded";

}  // namespace

std::optional<UrlOrigin> ParseUrlOrigin(std::string_view url) {
    HttpLibrary* library = HttpLibraryHere();
    return library ? library->ParseOrigin(url) : std::nullopt;
}

std::string BasicAuthorizationHeader(std::string_view user, std::string_view password) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    plain.reserve(user.size() + 1 + password.size());
    plain.append(user).append(":").append(password);
    std::string out = "Authorization: Basic ";
    out.reserve(out.size() + (plain.size() + 2) / 3 * 4);
    for (size_t i = 0; i < plain.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(plain[i]) << 16;
        if (i + 1 < plain.size()) n |= static_cast<unsigned char>(plain[i + 1]) << 8;
        if (i + 2 < plain.size()) n |= static_cast<unsigned char>(plain[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < plain.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < plain.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

void HttpClient::Stop() {
    stop_.requested.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(stop_.mutex);
    // A transfer stands there only when the library is loaded.
    if (stop_.active) HttpLibraryHere()->Wake(stop_.active);
}

void HttpClient::ResetStop() {
    stop_.requested.store(false, std::memory_order_release);
}

HttpResult HttpClient::Perform(const HttpRequest& request, const HttpBlockSink& sink,
                               const HttpProgress& progress) {
    if (HttpLibrary* library = HttpLibraryHere()) return library->Perform(request, sink, progress, stop_);
    HttpResult result;
    result.error = HttpError::kNetwork;
    result.message = kNoLibrary;
    return result;
}

}  // namespace skenvara
