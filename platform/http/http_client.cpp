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
