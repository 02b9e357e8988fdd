#include "platform/module/embedded_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace skenvara {

namespace {

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A file holding the module's bytes that may be mapped executable, or -1. A memory file where the system
// allows one (newer kernels want MFD_EXEC said, older ones refuse the flag; a system may forbid
// executable memory files), else a file in a private folder, removed once open.
int OpenModuleFile(const char* name, std::span<const unsigned char> bytes, std::string& error) {
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0) {
        if (WriteAll(fd, bytes.data(), bytes.size())) {
            ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
            return fd;
        }
        ::close(fd);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/skenvara-module-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        error = std::string("no folder for the module: ") + std::strerror(errno);
        return -1;
    }
    const std::string path = folder + "/" + name + ".so";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    const bool written = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size());
    if (fd >= 0) ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    if (!written) {
        error = std::string("the module could not be written: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void* LoadEmbeddedModule(const char* name, std::span<const unsigned char> bytes, std::string& error) {
    const int fd = OpenModuleFile(name, bytes, error);
    if (fd < 0) return nullptr;
    // Named through this process's id rather than "self", so that a symboliser started by a sanitiser
    // reads the module from here too. The descriptor stays open: the module's file has no other name.
    const std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // "libavcodec.so.59: cannot open shared object file: ..." names the library that is missing.
        const char* why = ::dlerror();
        error = why ? why : "the module does not load";
        ::close(fd);
        return nullptr;
    }
    return module;
}

void* LoadEmbeddedModuleEntry(const char* name, std::span<const unsigned char> bytes, const char* entry,
                              std::string& error) {
    void* module = LoadEmbeddedModule(name, bytes, error);
    if (!module) return nullptr;
    void* address = ::dlsym(module, entry);
    if (!address) error = std::string("the module has no entry ") + entry;
    return address;
}

}  // namespace skenvara
