// The keyring's library for programs that link it (the builder, the tools and the tests).
#include "platform/secret/secret_library.h"

namespace skenvara {

SecretLibrary* SecretLibraryHere() {
    return skenvara_secret_module();
}

std::string SecretLibraryError() {
    return "";
}

}  // namespace skenvara
