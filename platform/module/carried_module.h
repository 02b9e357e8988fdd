#pragma once
// A module that the program file carries (embedded_module.h) and whose entry gives one library object:
// loaded once, by whichever thread asks first, and said once on stderr when it cannot be had.
#include <mutex>
#include <span>
#include <string>

namespace skenvara {

class CarriedModule {
public:
    // Calls the module's entry (CallModuleEntry), which returns its library.
    using Call = void* (*)(void* entry);

    // `without`: what the program goes without when the module cannot be had, for the log.
    CarriedModule(const char* name, const char* entry, const char* without,
                  std::span<const unsigned char> bytes, Call call)
        : name_(name), entry_(entry), without_(without), bytes_(bytes), call_(call) {}
    CarriedModule(const CarriedModule&) = delete;
    CarriedModule& operator=(const CarriedModule&) = delete;

    // Loads the module on the first call; its library, or null.
    void* library();
    // Why library() is null ("" when it is not); loads the module on the first call.
    std::string error();

private:
    void Load();

    const char* name_;
    const char* entry_;
    const char* without_;
    std::span<const unsigned char> bytes_;
    Call call_;
    std::once_flag once_;
    void* library_ = nullptr;
    std::string error_;
};

template <typename Library>
void* CallModuleEntry(void* entry) {
    return reinterpret_cast<Library* (*)()>(entry)();
}

}  // namespace skenvara

// The bytes of a module that a program carries, as cmake/EmbedModule.cmake names them.
#define SKENVARA_CARRIED_MODULE(m)                                     \
    extern "C" const unsigned char skenvara_##m##_module_file_start[]; \
    extern "C" const unsigned char skenvara_##m##_module_file_end[];
#define SKENVARA_CARRIED_MODULE_BYTES(m) \
    std::span<const unsigned char>(skenvara_##m##_module_file_start, skenvara_##m##_module_file_end)
