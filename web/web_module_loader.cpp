// The screen saver's hosts: the web hosts module that the program file carries (web_module_blob.S) is
// loaded the first time a scene needs it. Loading it maps the web engine's libraries, which is most of
// what starting the program would otherwise cost.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "web/web_engine_refusal.h"
#include "web/web_module.h"

extern "C" const unsigned char skenvara_web_module_file_start[];
extern "C" const unsigned char skenvara_web_module_file_end[];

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
int OpenModuleFile(std::string& error) {
    const auto* data = skenvara_web_module_file_start;
    const size_t size = static_cast<size_t>(skenvara_web_module_file_end - skenvara_web_module_file_start);
    int fd = ::memfd_create("skenvara-web", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = ::memfd_create("skenvara-web", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0) {
        if (WriteAll(fd, data, size)) {
            ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
            return fd;
        }
        ::close(fd);
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/skenvara-web-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        error = std::string("no folder for the web module: ") + std::strerror(errno);
        return -1;
    }
    const std::string path = folder + "/web.so";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    const bool written = fd >= 0 && WriteAll(fd, data, size);
    if (fd >= 0) ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    if (!written) {
        error = std::string("the web module could not be written: ") + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

QtMessageHandler g_previous_handler = nullptr;

// Loaded after the application object, the web engine warns that shared OpenGL contexts were not asked
// for at the start; the module's start then makes the shared context in the way the web engine provides
// for this. Only those warnings are dropped.
void DropLateGlSetUpWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
    g_previous_handler(type, context, text);
}

WebModuleEntry LoadEntry() {
    std::string error;
    const int fd = OpenModuleFile(error);
    if (fd < 0) {
        std::fprintf(stderr, "skenvara: pages and movies cannot be shown: %s\n", error.c_str());
        return nullptr;
    }
    // Named through this process's id rather than "self", so that a symboliser started by a sanitiser
    // reads the module from here too. The descriptor stays open: the module's file has no other name.
    const std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    g_previous_handler = qInstallMessageHandler(DropLateGlSetUpWarnings);
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    WebModuleEntry entry = nullptr;
    if (module) {
        auto start = reinterpret_cast<WebModuleStart>(::dlsym(module, kWebModuleStart));
        entry = reinterpret_cast<WebModuleEntry>(::dlsym(module, kWebModuleEntry));
        if (start && entry) start();
    }
    qInstallMessageHandler(g_previous_handler);
    if (!entry) {
        std::fprintf(stderr, "skenvara: pages and movies cannot be shown: %s\n", ::dlerror());
        if (!module) ::close(fd);
        return nullptr;
    }
    // Never unloaded: the web engine's libraries keep threads and exit handlers of their own.
    return entry;
}

}  // namespace

std::unique_ptr<WebHosts> MakeWindowWebHosts(QWidget* window, const WebHostOptions& options) {
    if (WebEngineRefusedHere()) {
        std::fputs(
            "skenvara: pages and movies are not shown: the web engine does not run as root with its "
            "sandbox (run as an ordinary user)\n",
            stderr);
        return nullptr;
    }
    static const WebModuleEntry entry = LoadEntry();
    if (!entry) return nullptr;
    return std::unique_ptr<WebHosts>(entry(window, &options));
}

}  // namespace skenvara
