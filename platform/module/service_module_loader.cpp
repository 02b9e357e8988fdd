// The HTTP client's and the keyring's libraries for the screen saver: modules that the program file carries
// and loads on first use, so that a scene starts without libcurl, libsecret and theirs (about thirty
// libraries to map and relocate before the first frame).
#include "platform/http/http_library.h"
#include "platform/module/carried_module.h"
#include "platform/secret/secret_library.h"

SKENVARA_CARRIED_MODULE(http)
SKENVARA_CARRIED_MODULE(secret)

namespace skenvara {

namespace {

CarriedModule g_http{"skenvara-http", "skenvara_http_module", "nothing is fetched from the web",
                     SKENVARA_CARRIED_MODULE_BYTES(http), CallModuleEntry<HttpLibrary>};
CarriedModule g_secret{"skenvara-secret", "skenvara_secret_module", "no password is read from the keyring",
                       SKENVARA_CARRIED_MODULE_BYTES(secret), CallModuleEntry<SecretLibrary>};

}  // namespace

HttpLibrary* HttpLibraryHere() {
    return static_cast<HttpLibrary*>(g_http.library());
}

std::string HttpLibraryError() {
    return g_http.error();
}

SecretLibrary* SecretLibraryHere() {
    return static_cast<SecretLibrary*>(g_secret.library());
}

std::string SecretLibraryError() {
    return g_secret.error();
}

}  // namespace skenvara
