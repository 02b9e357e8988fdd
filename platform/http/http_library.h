#pragma once
// What HttpClient needs of libcurl. The screen saver loads it as a module on its first request, so that a
// screen saver that never goes to the web maps none of curl's libraries (TLS, Kerberos, LDAP, ...) at its
// start (the builder loads it in the same way, at its first publish); the tools and the tests link it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"

namespace skenvara {

class HttpLibrary {
public:
    virtual ~HttpLibrary() = default;
    virtual std::optional<UrlOrigin> ParseOrigin(std::string_view url) = 0;
    // HttpClient::Perform, with the client's stop request; the transfer under way stands in stop.active
    // (under stop.mutex) for Wake.
    virtual HttpResult Perform(const HttpRequest& request, const HttpBlockSink& sink,
                               const HttpProgress& progress, HttpStop& stop) = 0;
    // Wakes the transfer `transfer` (a stop.active) so that it sees the stop request at once.
    virtual void Wake(void* transfer) = 0;
};

// The library, loaded on the first call; null (and said once on stderr) when it cannot be had.
HttpLibrary* HttpLibraryHere();
// Loads the library if it is not yet loaded; "" when it can be had, else why not (the missing library by
// its file name).
std::string HttpLibraryError();

}  // namespace skenvara

extern "C" skenvara::HttpLibrary* skenvara_http_module();
