/*
 * Front ends for the keyring that fetch the libsecret module on each call and forward to it. When
 * the module is missing they answer NoService with their own error text, which is the same result
 * callers get when no Secret Service runs.
 */
#include "platform/secret/secret_store.h"

#include "platform/secret/secret_library.h"

namespace skenvara {
namespace {

// Without libsecret nothing can be stored protected, as without a Secret Service.
SecretLibrary* Library(std::string* error) {
    SecretLibrary* library = SecretLibraryHere();
    if (!library && error) *error = "the keyring library (libsecret) cannot be loaded";
    return library;
}

}  // namespace

bool SecretServiceAvailable() {
    // Passing null asks for no error text; availability needs both the module and an answering
    // service.
    SecretLibrary* library = Library(nullptr);
    return library && library->ServiceAvailable();
}

SecretResult StoreSecret(const SecretKey& key, const std::string& value, std::string* error) {
    SecretLibrary* library = Library(error);
    return library ? library->Store(key, value, error) : SecretResult::NoService;
}

SecretResult LookupSecret(const SecretKey& key, std::string* value, std::string* error) {
    SecretLibrary* library = Library(error);
    return library ? library->Lookup(key, value, error) : SecretResult::NoService;
}

SecretResult DeleteSecret(const SecretKey& key, std::string* error) {
    SecretLibrary* library = Library(error);
    return library ? library->Delete(key, error) : SecretResult::NoService;
}

}  // namespace skenvara
