// The secret store on libsecret (secret_library.h).
#include <libsecret/secret.h>

#include <memory>

#include "platform/secret/secret_library.h"

namespace skenvara {
namespace {

// Built once on first use; the attribute list ends at the entry with a null name. With
// SECRET_SCHEMA_NONE the schema name is matched as well, so items of another schema that carry the
// same three attributes are neither found nor cleared.
const SecretSchema* Schema() {
    static const SecretSchema schema = {"org.skenvara.Password",
                                        SECRET_SCHEMA_NONE,
                                        {{"program", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"saver", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"value", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Deleters for the owning pointers below, so each early return releases the GLib object it holds.
struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
struct HashFree {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashFree>;
struct ObjectUnref {
    void operator()(void* o) const { g_object_unref(o); }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;

// The attribute table borrows the key's strings: it must not outlive `key`.
AttributesPtr Attributes(const SecretKey& key) {
    // The table gets no destroy functions, so it frees neither its keys (string literals) nor its
    // values (the key's own buffers).
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("program"), const_cast<char*>(key.program.c_str()));
    g_hash_table_insert(table, const_cast<char*>("saver"), const_cast<char*>(key.saver_name.c_str()));
    g_hash_table_insert(table, const_cast<char*>("value"), const_cast<char*>(key.value_name.c_str()));
    return AttributesPtr(table);
}

// Takes ownership of `raw` and frees it on return; `raw` may be null. The text becomes "what:
// message", or just `what` when there is no message.
SecretResult Fail(SecretResult result, GError* raw, const char* what, std::string* error) {
    ErrorPtr owned(raw);
    // A null `error` means the caller wants no text, and the error is still freed.
    if (error) *error = std::string(what) + (raw && raw->message ? std::string(": ") + raw->message : "");
    return result;
}

// The service with an open session: a call goes out on the bus, so a missing bus or service shows here
// rather than in the first real request.
ServicePtr OpenService(std::string* error) {
    GError* raw = nullptr;
    // A null service with no GError still fails here. The returned reference is released by
    // ServicePtr when the caller's scope ends.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    if (!service) {
        // Only the error text matters here; callers turn the null return into NoService
        // themselves.
        Fail(SecretResult::NoService, raw, "no Secret Service on the session bus", error);
        return nullptr;
    }
    return ServicePtr(service);
}

// The item's label, as a keyring viewer shows it: saver "Aurora", program "builder" and value
// "ftp" give "Aurora (builder): ftp".
std::string Label(const SecretKey& key) {
    return key.saver_name + " (" + key.program + "): " + key.value_name;
}

class LibsecretLibrary final : public SecretLibrary {
public:
    // Opens and drops a full session just to see whether the bus and the service answer.
    bool ServiceAvailable() override { return OpenService(nullptr) != nullptr; }

    SecretResult Store(const SecretKey& key, const std::string& value, std::string* error) override {
        ServicePtr service = OpenService(error);
        if (!service) return SecretResult::NoService;
        AttributesPtr attributes = Attributes(key);
        // The value is passed with its size, so a password with embedded NUL bytes is kept whole.
        SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
        GError* raw = nullptr;
        const gboolean ok =
            secret_service_store_sync(service.get(), Schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                      Label(key).c_str(), secret, nullptr, &raw);
        // Released on both paths, before the result is checked.
        secret_value_unref(secret);
        if (!ok) return Fail(SecretResult::Failed, raw, "the keyring did not store the password", error);
        return SecretResult::Ok;
    }

    SecretResult Lookup(const SecretKey& key, std::string* value, std::string* error) override {
        ServicePtr service = OpenService(error);
        if (!service) return SecretResult::NoService;
        AttributesPtr attributes = Attributes(key);
        GError* raw = nullptr;
        // Without SECRET_SEARCH_UNLOCK a locked item comes back without its secret instead of a prompt.
        GList* items = secret_service_search_sync(service.get(), Schema(), attributes.get(),
                                                  SECRET_SEARCH_LOAD_SECRETS, nullptr, &raw);
        // A search error is only detected through the GError, because an empty list is a valid
        // answer.
        if (raw) return Fail(SecretResult::Failed, raw, "the keyring could not be searched", error);
        SecretResult result = SecretResult::NotFound;
        // The first item whose secret was loaded wins. Items that come back without a secret
        // (locked ones) are skipped, so a keyring holding only locked matches yields NotFound.
        for (GList* l = items; l; l = l->next) {
            SecretValue* secret = secret_item_get_secret(static_cast<SecretItem*>(l->data));
            if (!secret) continue;
            gsize length = 0;
            const gchar* bytes = secret_value_get(secret, &length);
            // The value is assigned by length rather than up to a NUL; a null `value` only tests
            // whether the secret exists.
            if (value) value->assign(bytes ? bytes : "", bytes ? length : 0);
            secret_value_unref(secret);
            result = SecretResult::Ok;
            break;
        }
        // Unrefs every item and frees the list; a null list (no match) is fine.
        g_list_free_full(items, g_object_unref);
        return result;
    }

    SecretResult Delete(const SecretKey& key, std::string* error) override {
        ServicePtr service = OpenService(error);
        if (!service) return SecretResult::NoService;
        AttributesPtr attributes = Attributes(key);
        GError* raw = nullptr;
        // Clears every item matching the attributes, not just the first.
        const gboolean removed =
            secret_service_clear_sync(service.get(), Schema(), attributes.get(), nullptr, &raw);
        if (raw) return Fail(SecretResult::Failed, raw, "the keyring did not remove the password", error);
        // FALSE with no error means nothing matched.
        return removed ? SecretResult::Ok : SecretResult::NotFound;
    }
};

}  // namespace
}  // namespace skenvara

// The unmangled name lets a loader find the entry point by symbol. The function-local static is
// built on the first call and kept until exit, so every caller shares one instance.
extern "C" skenvara::SecretLibrary* skenvara_secret_module() {
    static skenvara::LibsecretLibrary library;
    return &library;
}
