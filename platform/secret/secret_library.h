#pragma once
// What the secret store needs of libsecret. The screen saver and the builder load it as a module the first
// time they read or store a password, so that their start maps neither libsecret nor GIO; the tests link
// it. The operations are those of secret_store.h.
#include <string>

#include "platform/secret/secret_store.h"

namespace skenvara {

class SecretLibrary {
public:
    virtual ~SecretLibrary() = default;
    virtual bool ServiceAvailable() = 0;
    virtual SecretResult Store(const SecretKey& key, const std::string& value, std::string* error) = 0;
    virtual SecretResult Lookup(const SecretKey& key, std::string* value, std::string* error) = 0;
    virtual SecretResult Delete(const SecretKey& key, std::string* error) = 0;
};

// The library, loaded on the first call; null (and said once on stderr) when it cannot be had.
SecretLibrary* SecretLibraryHere();
// Loads the library if it is not yet loaded; "" when it can be had, else why not (the missing library by
// its file name).
std::string SecretLibraryError();

}  // namespace skenvara

extern "C" skenvara::SecretLibrary* skenvara_secret_module();
