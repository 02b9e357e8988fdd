// The HTTP client's library for programs that link it (the builder, the tools and the tests).
#include "platform/http/http_library.h"

namespace skenvara {

HttpLibrary* HttpLibraryHere() {
    return skenvara_http_module();
}

std::string HttpLibraryError() {
    return "";
}

}  // namespace skenvara
